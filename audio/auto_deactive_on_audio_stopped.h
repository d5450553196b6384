#pragma once
// AutoDeactiveOnAudioStopped: returns a pooled sound object to its pool (by deactivating it) once
// its source has finished. A level sound held by the global pause is not finished. Disabling the
// component while its source plays stops the source. Main thread only.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace pf {
class AudioSource;
}

class AutoDeactiveOnAudioStopped : public pf::Component {
protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    pf::Handle<pf::AudioSource> _asc;
};
