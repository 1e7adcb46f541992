// Rotations from Euler angles are the product of the three turns about the
// frame's axes, exactly: animations and the player's view are made of them,
// and a picture drawn from them is compared pixel for pixel.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Math.h"

namespace {

bool SameBits(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Quaternion, EulerIsTheProductOfTheTurnsAboutEachAxisBitForBit) {
    const float angles[] = {0.0f,   -0.0f,  1.0f,   -1.0f,   30.0f,  45.0f,  -90.0f,
                            90.0f,  123.4f, 180.0f, -180.0f, 270.0f, 359.9f, 360.0f,
                            720.5f, -1e-7f, 1e-30f, 1e6f,    -3.3e4f};
    for (const float x : angles)
        for (const float y : angles)
            for (const float z : angles) {
                const Quaternion product = Quaternion::AngleAxis(y, Vector3::Up()) *
                                           Quaternion::AngleAxis(x, Vector3::Right()) *
                                           Quaternion::AngleAxis(z, Vector3::Forward());
                EXPECT_TRUE(SameBits(Quaternion::Euler(x, y, z), product))
                    << x << " " << y << " " << z;
            }
}

}  // namespace
