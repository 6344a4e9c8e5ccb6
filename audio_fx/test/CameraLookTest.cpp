/*
 * Checks the two angles of the view: first the fixed front and overhead positions, then dragging,
 * which adds the movement to each angle, wraps yaw round the circle and clamps elevation.
 */
#include <gtest/gtest.h>

#include "audio_fx/CameraLook.h"

using namespace vestrel;

TEST(CameraLook, StartsAndResetsToTheFrontView) {
    CameraLook look;
    EXPECT_EQ(look.Yaw, 32);
    EXPECT_EQ(look.Elevation, 15);
    look.Overhead();
    EXPECT_EQ(look.Yaw, 62);
    EXPECT_EQ(look.Elevation, 53);
    look.Front();
    EXPECT_EQ(look.Yaw, 32);
    EXPECT_EQ(look.Elevation, 15);
}

TEST(CameraLook, DragWrapsYawAndClampsElevation) {
    // Yaw 32 dragged by -40 gives -8, which wraps to 352; 359.5 plus 0.5 reaches 360 and must read
    // 0, as the range excludes 360. Elevation stops at 82 and 6.
    struct Case {
        double yaw, elevation, horizontal, vertical, wantYaw, wantElevation;
    } cases[] = {
        {32, 15, -40, 0, 352, 15},
        {0, 15, 400, 0, 40, 15},
        {0, 15, -720, 0, 0, 15},
        {359.5, 15, 0.5, 0, 0, 15},
        {32, 15, 0, 100, 32, 82},
        {32, 15, 0, -100, 32, 6},
        {10, 40, -10, 2.5, 0, 42.5},
    };
    for (const Case& c : cases) {
        CameraLook look;
        look.Yaw = c.yaw;
        look.Elevation = c.elevation;
        look.Drag(c.horizontal, c.vertical);
        EXPECT_DOUBLE_EQ(look.Yaw, c.wantYaw) << c.yaw << " + " << c.horizontal;
        EXPECT_GE(look.Yaw, 0);
        EXPECT_LT(look.Yaw, 360);
        EXPECT_DOUBLE_EQ(look.Elevation, c.wantElevation) << c.elevation << " + " << c.vertical;
    }
}
