#pragma once

namespace Ostrane::LongScroll {

// Where a band of previous rows was found in the current gray image.
struct RowMatchResult
{
    // The best start row; the search's first bound when nothing was found.
    int Position = 0;
    // Root-mean-square cost of the best position; 999 for none.
    double Error = 999.0;
    // The same for the best position far enough from the winner.
    double SecondError = 999.0;
    // How clearly the winner beats the runner-up; 0 without one.
    double Confidence = 0.0;
    bool Ambiguous = true;
    bool Found = false;
};

// A band of the previous image and the step it was found at.
struct LocalBandCandidate
{
    RowMatchResult Match;
    int ReferenceStart = 0;
    int BandRows = 0;
    // Full-size rows, at least 1.
    int Delta = 0;
};

} // namespace Ostrane::LongScroll
