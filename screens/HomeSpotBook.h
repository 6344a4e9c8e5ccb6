#pragma once
#include <map>
#include <string_view>

#include "screens/HomeSpots.h"

namespace vestrel {

struct DirectorContext;
class GwangalliCourse;

// Where each idol stands on the home stage, as saved: read once, written
// whole on every change. While the spot picker is open, the spot it holds
// for an idol stands in for the saved one.
class HomeSpotBook {
public:
    HomeSpotBook(const DirectorContext& ctx, const std::map<int, HomeSpot>& spotPicks)
        : ctx(ctx), spotPicks(spotPicks) {}

    struct State {
        HomeSpotTable homeSpots;
        bool homeSpotsLoaded = false;
    };
    State state;

    void LoadHomeSpots();
    void SaveHomeSpots();
    static HomeSpot DefaultHomeSpot();
    // The course of that id, the scenic one among them; null for none.
    const GwangalliCourse* FindCourse(std::string_view id) const;
    static float ClearHomeSpot(const GwangalliCourse& course, float distance);
    // Saves the idol's spot; the scenic course's start clears it back to the default.
    void PlaceHomeSpot(int performer, const GwangalliCourse& course, float distance);
    HomeSpot HomeSpotOf(int performer);
    void ResolveHomeSpot(const HomeSpot& spot, const GwangalliCourse*& course, float& distance) const;

private:
    const DirectorContext& ctx;
    const std::map<int, HomeSpot>& spotPicks;
};

}  // namespace vestrel
