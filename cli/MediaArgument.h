#pragma once
// Opening the audio file a command names, with the command line's messages:
// a file that cannot be read, or one no reader accepts ("Invalid media
// type", exit code 2). Shared by every command that reads audio.

#include "audio/MediaFile.h"

#include <memory>
#include <string>

namespace tonaro {

struct OpenedMedia {
    std::unique_ptr<MediaFile> media; // none on failure
    int exit_code { 0 }; // the code to end with on failure
};

// The media of a host path (UTF-8); on failure a message is on stderr.
OpenedMedia open_media_argument(const char* host_path);

}
