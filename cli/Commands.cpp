#include "cli/Commands.h"

namespace tonaro {

namespace {

// A function-local table: registrations run during static initialisation
// of other files, in no fixed order.
std::vector<Command>& table()
{
    static std::vector<Command> commands;
    return commands;
}

}

CommandRegistration::CommandRegistration(const Command& command) { table().push_back(command); }

const std::vector<Command>& registered_commands() { return table(); }

}
