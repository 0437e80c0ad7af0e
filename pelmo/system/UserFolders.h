#pragma once
// The user's own folders for the program, as the XDG base directory rules
// name them (device paths, without a trailing separator):
//   user_config_folder()  $XDG_CONFIG_HOME/tonaro, else ~/.config/tonaro
//   user_data_folder()    $XDG_DATA_HOME/tonaro, else ~/.local/share/tonaro
// A variable that is empty or not an absolute path counts as unset. The
// folders are not created here.

#include <string>

namespace pelmo {

std::u16string user_config_folder();
std::u16string user_data_folder();
// $XDG_DATA_HOME itself, else ~/.local/share: where the desktop's shared
// user data (the sound themes of "sounds") lives.
std::u16string user_data_home();

// The account's home folder from the password database (a POSIX path),
// for when HOME does not name one; "/nonexistent" when the account has
// none.
std::string account_home_folder();

}
