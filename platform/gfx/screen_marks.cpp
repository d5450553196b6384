/*
 * Paints a filled disc straight onto the device's screen framebuffer, then puts back the clear
 * colour and scissor switch it found.
 */
#include "platform/gfx/screen_marks.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gl_api.h"

#include <algorithm>
#include <cmath>

namespace pf {

// One scissored clear per pixel row: a few dozen tiny clears, no program or buffer to keep.
void DrawScreenDisc(GfxDevice& device, Vec2 centre, float radius, Rgba color) {
    // Written as a negated comparison so that a NaN radius returns here too.
    if (!(radius >= 1.f)) return;
    GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearWas[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearWas);
    glBindFramebuffer(GL_FRAMEBUFFER, device.screenFramebuffer());
    glEnable(GL_SCISSOR_TEST);
    glClearColor(color.r, color.g, color.b, color.a);
    const int r = int(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy) {
        // Half the chord at this row. Since r is rounded up, radius 2.5 reaches dy = 3, where 6.25
        // - 9 is negative; max makes it 0 and the row is skipped.
        const float half = std::sqrt(std::max(0.f, radius * radius - float(dy * dy)));
        const int x0 = int(std::lround(centre.x - half)), x1 = int(std::lround(centre.x + half));
        if (x1 <= x0) continue;
        glScissor(x0, int(std::lround(centre.y)) + dy, x1 - x0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
    glClearColor(clearWas[0], clearWas[1], clearWas[2], clearWas[3]);
}

}  // namespace pf
