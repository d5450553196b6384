#pragma once
// PtclDataRotation: turns the whole fluid when the screen turns, so that every particle stays at
// the same place of the device's glass and keeps moving the same physical way; material, size,
// orientation and identity are kept. Runs on the compute device (one dispatch, groups of 256).
// Also holds the tilt sensing for 90 frames and the quality checks for 4 s. Main thread only.
#include "core/ston_base.h"
#include "fluid/usefull_cs.h"
#include "platform/compute/compute_program.h"

class PtclDataRotation : public StonBehaviour<PtclDataRotation> {
public:
    pf::ComputeProgram m_CS;  // loaded from the registered rotation program when left invalid

    // Turns the particles of `bufPtcl` by ScSizeM::RotateDeg; afterwards `bufPtcl` holds the turned
    // particles (the slots are swapped). Nothing happens without a buffer or at 0 degrees.
    void Rotate(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp);
    void RotateBy(int deg, GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp);

protected:
    void initedSton() override { loadProgram(); }
    void Created_Ston() override {}
    void Enabled_Ston() override {}
    void Destroyed_Ston() override {}

private:
    void loadProgram();
};
