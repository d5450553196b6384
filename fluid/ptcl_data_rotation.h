#pragma once
// PtclDataRotation: turns the whole fluid when the screen turns, so that every particle stays at
// the same place of the device's glass and keeps moving the same physical way; material, size,
// orientation and identity are kept. Runs on the compute device (one dispatch, groups of 256).
// A turn also holds the tilt sensing for 90 frames and the quality checks for 4 s.
//
// When the new box is a little off the old one turned (within the 2 units that keep the fluid),
// the positions are scaled into it in the same dispatch: every particle keeps its place relative
// to the walls, none lands beyond one (which would slam it back), and a turn and the turn back
// restore every position. Main thread only.
#include "core/ston_base.h"
#include "fluid/usefull_cs.h"
#include "platform/compute/compute_program.h"

class PtclDataRotation : public StonBehaviour<PtclDataRotation> {
public:
    pf::ComputeProgram m_CS;  // loaded from the registered rotation program when left invalid

    // Turns the particles of `bufPtcl` by ScSizeM::RotateDeg and fits them from the old box
    // (PreSimAreaHalf) into the new one (SimAreaHalf); afterwards `bufPtcl` holds the turned
    // particles (the slots are swapped). Nothing happens without a buffer or at 0 degrees.
    void Rotate(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp);
    // Scales the positions from the old box into the new one without turning them (a resize that
    // keeps the fluid).
    void FitIntoNewBox(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp);
    // Turns by `deg` degrees (counter-clockwise), then scales positions by `fit`; nothing at 0
    // degrees with a fit of 1.
    void RotateBy(int deg, GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp, pf::Vec2 fit = pf::Vec2(1.f));

    // How positions in a box of half size `from`, turned by `deg`, scale into one of half size `to`.
    static pf::Vec2 FitScale(pf::Vec2 from, pf::Vec2 to, int deg);

protected:
    void initedSton() override { loadProgram(); }
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override {}

private:
    void loadProgram();
};
