// The editor view drawn over the generated track: the brush outline around the cursor, the
// panel's background and rows recorded for the mouse, the other modes' groups hidden.
#include <GL/gl.h>

#include "app/app.h"
#include "core/gl_test_context.h"
#include "editor/editor_internal.h"
#include "race/race_test_support.h"

namespace {

class GlEditorView : public ::testing::Test, public GeneratedTrackTest {
  protected:
    static constexpr int32_t width = 256, height = 128;
    GLuint target = 0, fbo = 0;
    EditorPanel saved_panel;

    void SetUp() override {
        ensure_test_gl_context();
        saved_panel = editor_panel;
        command_line_options.editor = 1;
        load_generated("rabbithill");
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       target, 0);
        ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
        screen_width = width;
        screen_height = height;
    }
    void TearDown() override {
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &target);
        unload_generated();
        command_line_options.editor = 0;
        editor_panel = saved_panel;
        editor.heightfield = nullptr;
    }
    void draw() {
        set_projection((float)width, (float)height, 90.0f);
        editor_draw();
        glFinish();
    }
    // Pixel (x, y) of the frame, y downward, as RGB.
    std::vector<int> pixel(int32_t x, int32_t y) {
        uint8_t rgba[4];
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    bool white_near(int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++)
                if (pixel(x + dx, y + dy) == std::vector<int>{255, 255, 255}) return true;
        return false;
    }
};

TEST_F(GlEditorView, BrushOutlineCirclesTheCursor) {
    ASSERT_EQ(editor.heightfield, current_terrain);
    editor.mode = MODE_RAISE;
    editor_panel.radius.value = 40.0;
    editor_panel.focus.value = 0.5;
    mouse_x = 180;
    mouse_y = 64;
    draw();
    EXPECT_TRUE(white_near(180 + 40, 64)) << "outer circle";
    EXPECT_TRUE(white_near(180, 64 - 40));
    EXPECT_TRUE(white_near(180 - 20, 64)) << "inner circle at the focus";
    EXPECT_FALSE(white_near(180 + 30, 64));
    EXPECT_FALSE(white_near(180, 64));
}

TEST_F(GlEditorView, PanelRowsAreRecordedForTheMouseAndOtherGroupsHidden) {
    editor.mode = MODE_DECALS;
    *editor_control_rect(CONTROL_BILLBOARD_SPACING) = UiRect{0, 0, 50, 50};
    mouse_x = 200;
    mouse_y = 100;
    draw();
    // The panel is 64 units tall over the window's 128 pixels: 2 pixels a unit.
    UiRect dummy = *editor_control_rect(CONTROL_DUMMY);
    EXPECT_EQ(dummy.x0, 0);
    EXPECT_EQ(dummy.x1, 40);
    EXPECT_EQ(dummy.y1, (int32_t)height);
    // The first mode button is the first row: 1.5 units down, one unit high, 20 units wide.
    UiRect raise = *editor_control_rect(MODE_RAISE);
    EXPECT_EQ(raise.x0, 1);
    EXPECT_EQ(raise.x1, 41);
    EXPECT_EQ(raise.y0, 1);
    EXPECT_EQ(raise.y1, 3);
    EXPECT_GT(editor_control_rect(CONTROL_LEVEL)->y0, editor_control_rect(CONTROL_RADIUS)->y0);
    EXPECT_EQ(editor_control_rect(CONTROL_BILLBOARD_SPACING)->x0, -1) << "another mode's group";
    // The mouse over the panel hovers a control, so keys go to it.
    mouse_x = raise.x0 + 5;
    mouse_y = raise.y0 + 1;
    editor_refresh_hover();
    EXPECT_EQ(editor.hovered_control, MODE_RAISE);
    mouse_x = 2;
    mouse_y = height - 2;
    editor_refresh_hover();
    EXPECT_EQ(editor.hovered_control, CONTROL_DUMMY);
}

TEST_F(GlEditorView, PanelBackgroundDarkensTheGroundBehindIt) {
    editor.mode = MODE_SNAP;
    mouse_x = 250;
    mouse_y = 120;
    // The view centred so the same ground shows at one place with and without the panel.
    draw();
    std::vector<int> shaded = pixel(30, 127);
    editor.view_x -= 20.0f * editor_units_per_pixel();
    draw();
    std::vector<int> open = pixel(50, 127);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(shaded[c], open[c] / 2, 3) << c;
}

} // namespace
