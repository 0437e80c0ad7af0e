#pragma once
// Turning the marked selection into a ring tone: a numbered default name
// in the ring-tone folder, the name asked in the save dialog and checked,
// the source and existing files guarded, the conversion run with its
// progress form, and, when asked, the new file assigned as the ring tone
// (with an Ogg Vorbis rendition beside it for the desktop's sound theme
// when the ring tone is in another format). Every failure is told with its
// reason: a folder that cannot be written, a source that is gone, a full
// disk, an assignment that did not take.
//
// The dialogs are the caller's (the main form's modal forms); this is the
// order of the steps and what each outcome leads to.

#include "audio/RingToneFormat.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tonaro {

class RingToneJob;

class RingToneDialogs {
public:
    // The save dialog; the accepted name, empty when it was cancelled. It
    // checks the typed name itself (check_ring_name), reports a refused
    // one and stays open.
    virtual std::u16string ask_name(std::u16string_view prompt, std::u16string_view proposed,
        std::u16string_view folder)
        = 0;
    // A message of the language table (by key) with an OK button.
    virtual void report(std::u16string_view key) = 0;
    // A message already composed (texts of the language table with the
    // names filled in), with an OK button.
    virtual void report_text(std::u16string_view text) = 0;
    // A question of the language table (by key); true for yes.
    virtual bool ask_yes_no(std::u16string_view key) = 0;
    // Runs the conversion with its progress form until the job ends or the
    // user cancels it (job.was_cancelled() tells which).
    virtual void run_conversion(RingToneJob& job) = 0;
    virtual std::u16string translate(std::u16string_view key) = 0;

protected:
    ~RingToneDialogs() = default;
};

struct RingToneRequest {
    std::u16string source; // the file selected in the browser
    int64_t start { 0 }; // the marks, in the source's units
    int64_t finish { 0 };
    bool assign { false }; // make it the ring tone too
    double fade_out { 0 }; // seconds at its end that fall to silence
    double fade_in { 0 }; // seconds at its beginning that rise from silence
    RingToneFormat format { RingToneFormat::MP3 };
};

// The path of the ring tone made (and, when asked, set); empty when none
// was, or when it was made but could not be set (the user was told).
std::u16string make_ringtone(const RingToneRequest& request, RingToneDialogs& dialogs);

// A language text with "%1" (and "%2") replaced by the names.
std::u16string fill_in(std::u16string text, std::u16string_view first, std::u16string_view second = {});

}
