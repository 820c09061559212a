// Matrix4x4: layout, TRS against quaternion rotation, inverse, projection conventions.
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix4x4.h"

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// Compares element by element with an absolute tolerance; a tolerance of 0 demands equal values.
bool MatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tol) {
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.m[i] - b.m[i]) > tol) return false;
    return true;
}

struct TrsCase {
    Vector3 position, euler, scale;
};

// Euler angles are in degrees. The inverse test also runs over this table, so no scale component
// may be zero. The rows add a pitch close to 90 and a mirrored axis to the plain cases.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 10}, {30, -45, 60}, {2, 3, 0.5f}},
    {{100, -200, 50}, {89, 10, -170}, {1, 1, 1}},
    {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},  // mirrored
};

TEST(Matrix4x4Layout, ColumnMajorForOpenGL) {
    Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    // Element (row, column) is stored at column * 4 + row, so the translation in column 3 fills
    // indices 12 to 14 and its w sits at 15.
    const float* d = t.data();
    EXPECT_EQ(d[12], 1.0f);
    EXPECT_EQ(d[13], 2.0f);
    EXPECT_EQ(d[14], 3.0f);
    EXPECT_EQ(d[15], 1.0f);
    EXPECT_EQ(t(0, 3), 1.0f);  // row 0, column 3
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_EQ(t.GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(Matrix4x4().isIdentity());  // default is the identity
}

TEST(Matrix4x4Layout, RowsColumnsAndTranspose) {
    // The four vectors are columns, not rows: m(2, 1) is the third entry of the second vector, 7,
    // and row 1 gathers the second entry of each.
    Matrix4x4 m(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
    EXPECT_EQ(m(2, 1), 7.0f);
    EXPECT_EQ(m.GetRow(1), Vector4(2, 6, 10, 14));
    Matrix4x4 t = m.transpose();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.GetColumn(i), m.GetRow(i));
        EXPECT_EQ(t.GetRow(i), m.GetColumn(i));
    }
    m.SetRow(0, Vector4(-1, -2, -3, -4));
    EXPECT_EQ(m.GetColumn(2), Vector4(-3, 10, 11, 12));
    // Row 0 and column 0 share one element, so this later write replaces the -1 that SetRow put
    // there, while the rest of the row stays.
    m.SetColumn(0, Vector4(0, 0, 0, 0));
    EXPECT_EQ(m.GetRow(0), Vector4(0, -2, -3, -4));
}

TEST(Matrix4x4Layout, BadIndexIsReportedAndIgnored) {
    engine::LogRouter::SetEchoToStderr(false);
    // The capture must exist before the bad calls below, since it is what the diagnostic count is
    // read from. Echo is off because these reports are expected.
    engine::LogCapture capture;
    Matrix4x4 m = Matrix4x4::Translate(Vector3(1, 2, 3));
    EXPECT_EQ(m.GetColumn(4), Vector4::zero());
    EXPECT_EQ(m.GetRow(-1), Vector4::zero());
    m.SetColumn(7, Vector4(9, 9, 9, 9));
    engine::LogRouter::SetEchoToStderr(true);
    EXPECT_EQ(m, Matrix4x4::Translate(Vector3(1, 2, 3)));
    // One report for each of the two bad reads and the bad write. The reads return zero and the
    // write leaves the matrix as it was.
    EXPECT_EQ(capture.Diagnostics().size(), 3u);
    EXPECT_TRUE(capture.HasDiagnosticContaining("SetColumn"));
}

TEST(Matrix4x4Transform, TrsMatchesScaleThenRotateThenTranslate) {
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 3.5f, 0.25f}};
    for (const auto& c : kTrsCases) {
        Quaternion q = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        EXPECT_TRUE(MatrixNear(
            m, Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.scale), 1e-4f));
        for (const Vector3& p : points) {
            // The expected point is built without matrices: scale per axis, rotate by the
            // quaternion, then add the position.
            Vector3 expected = c.position + q * Vector3::Scale(c.scale, p);
            EXPECT_TRUE(mathtest::Near(m.MultiplyPoint3x4(p), expected, 1e-3f));
            EXPECT_TRUE(mathtest::Near(m.MultiplyPoint(p), expected, 1e-3f));
            // A direction ignores the translation, so the position is absent from this
            // expectation.
            EXPECT_TRUE(mathtest::Near(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p), 1e-3f));
        }
    }
    EXPECT_TRUE(
        mathtest::Near(Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)).MultiplyVector(Vector3::forward()),
                       Vector3::right(), 1e-6f));
}

TEST(Matrix4x4Transform, DecomposesTrs) {
    Quaternion q = Quaternion::Euler(30, -45, 60);
    Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), q, Vector3(2, 3, 4));
    EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(mathtest::Near(m.lossyScale(), Vector3(2, 3, 4), 1e-5f));
    // Quaternion equality means the same rotation, so q and its negation would both pass. The
    // scales above are positive because a mirrored matrix can be split into rotation and scale in
    // more than one way.
    EXPECT_EQ(m.rotation(), q);
}

TEST(Matrix4x4Algebra, ProductAppliesRightOperandFirst) {
    Matrix4x4 t = Matrix4x4::Translate(Vector3(10, 0, 0));
    Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
    // Rotate then translate: forward -> right -> (11, 0, 0).
    EXPECT_TRUE(mathtest::Near((t * r).MultiplyPoint(Vector3::forward()), Vector3(11, 0, 0), 1e-5f));
    // Translate then rotate: (10, 0, 1) yawed 90 -> (1, 0, -10).
    EXPECT_TRUE(mathtest::Near((r * t).MultiplyPoint(Vector3::forward()), Vector3(1, 0, -10), 1e-5f));
    Vector4 v(1, 2, 3, 1);
    // The w of 1 lets the translation take part; with w = 0 this would check the rotation alone.
    EXPECT_EQ((t * r) * v, t * (r * v));
}

TEST(Matrix4x4Algebra, DeterminantAndInverse) {
    struct Case {
        Matrix4x4 m;
        float determinant;
    };
    // The determinant is the signed volume factor: a uniform scale of 2 gives 2 * 2 * 2 = 8,
    // mirroring flips the sign, and rotation and translation change nothing. The last matrix has
    // the bottom row (0, 0, 1, 1), so it is not affine; its value is 2 * 12 + 1 = 25.
    const Case cases[] = {
        {Matrix4x4::identity(), 1},
        {Matrix4x4::Scale(Vector3(2, 3, 4)), 24},
        {Matrix4x4::TRS(Vector3(5, 6, 7), Quaternion::Euler(10, 20, 30), Vector3(2, 2, 2)), 8},
        {Matrix4x4::Scale(Vector3(-1, 1, 1)), -1},
        {Matrix4x4::Translate(Vector3(100, 200, 300)), 1},
        {Matrix4x4(Vector4(2, 0, 1, 0), Vector4(1, 3, 0, 0), Vector4(0, 1, 4, 1), Vector4(0, 0, 0, 1)), 25},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.m.determinant(), c.determinant, 1e-3f);
        Matrix4x4 inv;
        // An ASSERT, since inv is only worth comparing when the inversion succeeded.
        ASSERT_TRUE(c.m.TryInverse(inv));
        EXPECT_TRUE(MatrixNear(c.m * inv, Matrix4x4::identity(), 1e-5f));
        EXPECT_TRUE(MatrixNear(inv * c.m, Matrix4x4::identity(), 1e-5f));
        // Zero tolerance: both ways of asking for the inverse must give the same numbers.
        EXPECT_TRUE(MatrixNear(c.m.inverse(), inv, 0.0f));
    }
    for (const auto& c : kTrsCases) {
        Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        Vector3 p(0.5f, -1, 2);
        // A point sent through the matrix and back must return to its start, the mirrored case
        // included. Positions reach 200, which is why the tolerance is wider than above.
        EXPECT_TRUE(mathtest::Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
    }
    // A projection is not affine; the general inverse still undoes it.
    Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    EXPECT_TRUE(MatrixNear(proj * proj.inverse(), Matrix4x4::identity(), 1e-4f));
}

TEST(Matrix4x4Algebra, SingularMatrixHasNoInverse) {
    Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
    // Starts as the identity so that the zero matrix expected below proves the failed call wrote
    // to it.
    Matrix4x4 out = Matrix4x4::identity();
    EXPECT_FALSE(flat.TryInverse(out));
    EXPECT_EQ(out, Matrix4x4::zero());
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero());
    EXPECT_EQ(flat.determinant(), 0.0f);
}

TEST(Matrix4x4Projection, PerspectiveMapsNearAndFarToMinusOneAndOne) {
    const float fov = 60, aspect = 16.0f / 9.0f, zn = 0.3f, zf = 1000;
    Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zn, zf);
    // Half of the 60 degree field of view: at depth z the top edge of the view is at y = t * z,
    // and the side edges are at t * aspect * z.
    const float t = std::tan(30.0f * Mathf::Deg2Rad);
    struct Case {
        Vector3 view, ndc;
    };
    // View depth is positive ahead of the camera. For the top edge at depth 10, y = t * 10 is
    // divided by t and by the depth, giving 1.
    const Case cases[] = {
        {{0, 0, zn}, {0, 0, -1}},
        {{0, 0, zf}, {0, 0, 1}},
        {{0, t * 10, 10}, {0, 1, 0}},           // top edge of the view at depth 10 (z per depth below)
        {{-t * aspect * 5, 0, 5}, {-1, 0, 0}},  // left edge at depth 5
        {{t * aspect * zn, -t * zn, zn}, {1, -1, -1}},
    };
    for (const auto& c : cases) {
        Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f);
        // A zero in ndc.z marks a row whose depth is not checked. Depth after the divide is not
        // linear, so those rows have no simple value to list.
        if (c.ndc.z != 0) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f);
        }
    }
    // Depth grows monotonically from near to far; w is the view depth.
    float previous = -2;
    for (float z : {0.3f, 0.5f, 1.0f, 10.0f, 100.0f, 999.0f}) {
        float ndcZ = p.MultiplyPoint(Vector3(0, 0, z)).z;
        EXPECT_GT(ndcZ, previous);
        previous = ndcZ;
    }
    // The plain product is not divided by w, so w can be read here: it equals the input z of 7,
    // the divisor MultiplyPoint uses.
    EXPECT_FLOAT_EQ((p * Vector4(1, 2, 7, 1)).w, 7.0f);
}

TEST(Matrix4x4Projection, BadPerspectiveArgumentsGiveIdentityWithDiagnostic) {
    struct Case {
        float fov, aspect, zn, zf;
    };
    // Each row breaks one rule: the field of view lies strictly between 0 and 180, aspect is not
    // 0, near is above 0, and far is beyond near, so equal planes are refused too.
    const Case cases[] = {{0, 1, 0.1f, 10}, {180, 1, 0.1f, 10}, {60, 0, 0.1f, 10},
                          {60, 1, 0, 10},   {60, 1, 5, 5},      {60, 1, 10, 1}};
    engine::LogRouter::SetEchoToStderr(false);
    for (const auto& c : cases) {
        // A fresh capture for each row keeps the count at one, instead of adding up over the loop.
        engine::LogCapture capture;
        EXPECT_TRUE(Matrix4x4::Perspective(c.fov, c.aspect, c.zn, c.zf).isIdentity());
        EXPECT_EQ(capture.Diagnostics().size(), 1u);
        EXPECT_TRUE(capture.HasDiagnosticContaining("Perspective"));
    }
    engine::LogRouter::SetEchoToStderr(true);
}

TEST(Matrix4x4Projection, OrthoMapsTheBoxToTheClipCube) {
    Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0.1f, 100);
    EXPECT_TRUE(mathtest::Near(o.MultiplyPoint(Vector3(2, 1, 100)), Vector3(1, 1, 1), 1e-5f));
    EXPECT_TRUE(mathtest::Near(o.MultiplyPoint(Vector3(-2, -1, 0.1f)), Vector3(-1, -1, -1), 1e-5f));
    // Depth is linear here, unlike in the perspective case: 50.05 is halfway between 0.1 and 100
    // and maps to 0.
    EXPECT_TRUE(mathtest::Near(o.MultiplyPoint(Vector3(0, 0, 50.05f)), Vector3(0, 0, 0), 1e-5f));
    // Pixel coordinates with the origin at the bottom left: the middle of a 1280 by 720 screen
    // maps to the centre of the clip cube.
    Matrix4x4 screen = Matrix4x4::Ortho(0, 1280, 0, 720, -1, 1);
    EXPECT_TRUE(mathtest::Near(screen.MultiplyPoint(Vector3(640, 360, 0)), Vector3(0, 0, 0), 1e-5f));
}

TEST(Matrix4x4Projection, LookAtViewPutsTheTargetStraightAhead) {
    struct Case {
        Vector3 eye, target, worldPoint, viewPoint;
    };
    const Case cases[] = {
        {{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
        {{0, 0, -10}, {0, 0, 0}, {1, 2, 0}, {1, 2, 10}},  // x right, y up, z ahead
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
        // Looking toward -X, world +Z is on the camera's right.
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 10}},
        {{0, 5, 0}, {0, 5, 7}, {0, 6, 7}, {0, 1, 7}},
    };
    for (const auto& c : cases) {
        Matrix4x4 view = Matrix4x4::LookAtView(c.eye, c.target);
        EXPECT_TRUE(mathtest::Near(view.MultiplyPoint3x4(c.worldPoint), c.viewPoint, 1e-4f));
        // LookAt gives the camera's placement in the world and LookAtView the way back, so one
        // must be the inverse of the other.
        EXPECT_TRUE(MatrixNear(view, Matrix4x4::LookAt(c.eye, c.target).inverse(), 1e-4f));
    }
    // With the projection: the target lands in the middle of the screen, in front of the camera.
    Matrix4x4 vp =
        Matrix4x4::Perspective(60, 1, 0.1f, 100) * Matrix4x4::LookAtView(Vector3(3, 4, 5), Vector3(-1, 0, 2));
    // The view matrix stands on the right of the product and so applies first. The target is
    // sqrt(16 + 16 + 9), about 6.4 units, ahead of the eye, between the planes at 0.1 and 100, so
    // its depth falls strictly inside -1 to 1.
    Vector3 ndc = vp.MultiplyPoint(Vector3(-1, 0, 2));
    EXPECT_NEAR(ndc.x, 0, 1e-4f);
    EXPECT_NEAR(ndc.y, 0, 1e-4f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

}  // namespace
