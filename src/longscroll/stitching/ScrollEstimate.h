#pragma once

#include <QString>

namespace Ostrane::LongScroll {

// What a scroll estimator says about a pair of frames: the view's step along
// the axis (positive: down or right) and the still bands at both ends.
struct ScrollEstimate
{
    int ViewportDeltaAlong = 0;
    int StaticLeading = 0;
    int StaticTrailing = 0;
    bool IsReliable = false;
    QString Reason;
    double Score = 0.0;
    QString Diagnostics;

    // Step 0, static lengths at least 0, the score held to [0, 1] (NaN stays).
    static ScrollEstimate Unreliable(const QString& reason, int staticLeading = 0, int staticTrailing = 0,
                                     double score = 0.0, const QString& diagnostics = {});
    // A reliable step with no still bands; the score held to [0, 1].
    static ScrollEstimate Accepted(int delta, const QString& reason, double score, const QString& diagnostics);

    // Scores compare as doubles where two NaN are equal.
    bool operator==(const ScrollEstimate& other) const;
    QString ToString() const;
};

} // namespace Ostrane::LongScroll
