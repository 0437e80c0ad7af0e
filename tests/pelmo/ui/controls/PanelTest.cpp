// Panels carry a skin section; pictures are shrunk to fit; automatic
// controls come from the skin.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ControlPicture.h"

using namespace control_test;
using platform::Point;
using platform::Rect;

TEST(Panel, ItsTemplatesControlsAreLaidOutOverItAndTheirEventsReachTheForm)
{
    RecordingForm form(u"FormLabels");
    ControlPanel panel(form, u"panelCard");
    ASSERT_EQ(panel.container().auto_controls().size(), 1u);
    const Control& automatic = *panel.container().auto_controls().front();
    EXPECT_EQ(automatic.name(), u"btnCardAuto");
    EXPECT_FALSE(automatic.wants_focus());
    EXPECT_EQ(automatic.position(), (Point { 250 + 170, 200 + 10 }));

    ControlButton inside(panel.container(), u"btnInCard");
    EXPECT_EQ(inside.position(), (Point { 250 + 10, 200 + 70 }));
    // The card's surface shows around the controls.
    EXPECT_EQ(pixel(form, { 250 + 100, 200 + 62 }), surface);

    tap(form, centre_of(inside));
    EXPECT_EQ(form.events.clicks_of(inside), 1);
    // The panel's corner is transparent: a tap there reaches nothing.
    tap(form, { 251, 201 });
    EXPECT_EQ(form.events.clicked.size(), 1u);

    // Hiding the panel hides what it carries.
    panel.set_visible(false);
    EXPECT_FALSE(inside.is_visible());
    EXPECT_EQ(pixel(form, { 250 + 100, 200 + 62 }), background);
}

TEST(Panel, MovingThePanelMovesItsControls)
{
    RecordingForm form(u"FormLabels");
    ControlPanel panel(form, u"panelCard");
    ControlButton inside(panel.container(), u"btnInCard");
    panel.set_rect({ 200, 100 }, { 220, 140 });
    EXPECT_EQ(inside.position(), (Point { 210, 170 }));
}

TEST(Picture, APictureIsOnlyShrunkAndPlacedByItsAlignments)
{
    RecordingForm form(u"FormLabels");
    ControlPicture logo(form, u"picLogo");
    // 48 x 48 in 100 x 60, right and top: not enlarged.
    EXPECT_EQ(logo.picture_rect(), Rect::from_size({ 300 + 52, 16 }, { 48, 48 }));
    EXPECT_EQ(pixel(form, { 300 + 52 + 24, 16 + 24 }), text_colour);
    logo.set_rect({ 300, 16 }, { 24, 60 });
    // Shrunk to half, the aspect kept.
    EXPECT_EQ(logo.picture_rect(), Rect::from_size({ 300, 16 }, { 24, 24 }));
    EXPECT_FALSE(logo.contains_point({ 310, 20 }));
}

TEST(AutomaticControls, TheFormMakesItsLabelsPicturesAndButtons)
{
    RecordingForm form(u"FormLabels");
    std::vector<std::u16string> names;
    for (const auto& control : form.auto_controls())
        names.push_back(control->name());
    EXPECT_EQ(names, (std::vector<std::u16string> { u"frmAutoLabel", u"picAuto" }));
    EXPECT_NE(dynamic_cast<const ControlLabel*>(form.auto_controls()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const ControlPicture*>(form.auto_controls()[1].get()), nullptr);
    RecordingForm buttons(u"FormButtons");
    ASSERT_EQ(buttons.auto_controls().size(), 1u);
    EXPECT_NE(dynamic_cast<const ControlButton*>(buttons.auto_controls()[0].get()), nullptr);
}
