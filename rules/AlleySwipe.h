#pragma once

namespace vestrel {

// The alley hazard as one runner's lane crosses it: a disc of radius 0.185 m
// centred 0.93 m right of the centre line, 10 m past the first rail.
class AlleySwipe {
public:
    AlleySwipe(double parkour, double lane);

    double HalfChord() const { return halfChord; }
    double Entry() const { return entry; }
    // The runner's alley mark; infinite when the lane misses the hazard.
    double StumbleAt() const;
    // Alley damage units accumulated up to `distance`.
    int DamageAt(double distance) const;

private:
    double halfChord;
    double entry;
};

}  // namespace vestrel
