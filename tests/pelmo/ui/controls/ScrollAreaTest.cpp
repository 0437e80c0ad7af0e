// Scroll areas show a bar only where the content does not fit.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlScrollArea.h"

using namespace control_test;
using platform::Point;
using platform::Rect;
using platform::Size;

TEST(ScrollArea, BarsAppearOnlyWhereTheContentDoesNotFit)
{
    struct Case {
        const char* name;
        Size content;
        bool vertical, horizontal;
    };
    // The area is 200 x 150 with 4-pixel borders: 192 x 142 inside; a bar
    // takes 32 pixels.
    const Case cases[] = {
        { "fits", { 192, 142 }, false, false },
        { "ten pixels taller", { 100, 152 }, true, false },
        { "taller, and too wide once the bar is in", { 170, 152 }, true, true },
        { "wider only", { 200, 100 }, false, true },
        { "wider, and too tall once the bar is in", { 200, 120 }, true, true },
    };
    RecordingForm form(u"FormValues");
    ControlScrollArea area(form, u"saArea");
    ControlLabel content(area.container(), u"", Binding::NoProperties);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area.place_content(&content, c.content);
        EXPECT_EQ(area.vertical_bar().visible_flag(), c.vertical);
        EXPECT_EQ(area.horizontal_bar().visible_flag(), c.horizontal);
        const Rect inside { 154, 84, 154 + 192 - (c.vertical ? 32 : 0), 84 + 142 - (c.horizontal ? 32 : 0) };
        EXPECT_EQ(area.content_rect(), inside);
        EXPECT_EQ(content.rect(), inside);
        if (c.vertical) {
            EXPECT_EQ(area.vertical_bar().rect(),
                (Rect { inside.right, inside.top, inside.right + 32, inside.bottom }));
        }
        if (c.horizontal) {
            EXPECT_EQ(area.horizontal_bar().rect(),
                (Rect { inside.left, inside.bottom, inside.right, inside.bottom + 32 }));
        }
    }
    // A shown bar is on the screen: its min arrow's face.
    area.place_content(&content, { 100, 400 });
    EXPECT_EQ(pixel(form, { area.vertical_bar().position().x + 2, area.vertical_bar().position().y + 2 }),
        raised);
    // The area follows its own size.
    area.set_rect({ 150, 80 }, { 200, 500 });
    EXPECT_FALSE(area.vertical_bar().visible_flag());
}
