// Command lines handed over by later starts while the program shows a
// message box: they wait, only the latest is kept, and it opens once the
// box is answered; no box ever opens inside another's loop.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/shell/InstanceFolder.h"
#include "pelmo/platform/shell/InstanceSocket.h"
#include "pelmo/platform/shell/SingleInstance.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/ModalLoop.h"
#include "pelmo/platform/window/Window.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// What a later start sends through the running copy's channel.
HandOverResult hand_over(const std::u16string& text)
{
    const std::string socket = find_instance_folder().file(u"PelmoClass_Tonaro", ".sock");
    return send_hand_over(socket, text, steady_ms() + SingleInstance::deadline_ms());
}

}

TEST(HandOver, WhileAMessageBoxIsOpenHandOversWaitAndOnlyTheLatestOpens)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "a.wav" }, { Format::Pcm, 3.0, "z.wav" } },
            [](const ProgramFolder& folder) { folder.write("music/fake.mp3", "no audio in here"); }))
        return;
    run_program({}, [](Session& s) {
        const std::u16string fake = device(music_folder() / "fake.mp3");
        ASSERT_EQ(hand_over(fake), HandOverResult::Delivered);
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        const int box_depth = s.ui([] { return ModalLoop::depth(); });
        // Files that cannot be played, and the others, while the report waits.
        for (int i = 0; i < 200; ++i) {
            const std::u16string file
                = i % 3 == 0 ? fake : device(music_folder() / (i % 3 == 1 ? "a.wav" : "z.wav"));
            ASSERT_EQ(hand_over(file), HandOverResult::Delivered) << i;
        }
        ASSERT_EQ(hand_over(device(music_folder() / "a.wav")), HandOverResult::Delivered);
        s.settle();
        EXPECT_EQ(s.ui([] { return ModalLoop::depth(); }), box_depth) << "a loop opened inside the box's";
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File) << "a file opened behind the box";
        // The box answered: the latest file opens, and nothing else shows.
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "a.wav"));
        s.settle();
        EXPECT_EQ(s.ui([] { return pelmo::Form::current(); }),
            s.ui([&] { return static_cast<pelmo::Form*>(&s.form()); }));
        EXPECT_EQ(s.ui([] { return ModalLoop::depth(); }), box_depth - 1);
    });
}
