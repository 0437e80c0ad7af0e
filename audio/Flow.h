#pragma once
// A sink's answer to a pushed chunk, passed back up a push-mode chain to
// whoever pumps it. Error: the chunk could not be taken (a write failed,
// the consumer is gone) and nothing later can reach the end of the chain,
// so the pushing stops.

namespace tonaro {

enum class Flow { Ok, Error };

}
