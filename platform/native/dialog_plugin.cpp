#include "platform/native/dialog_plugin.h"

#include <utility>

namespace pf {
namespace {

struct State {
    std::optional<DialogView> current;
    DialogPlugin::MessageSink sink;
    std::optional<DialogPlugin::Backend> backend;
    int nextId = 1;
};

State& S() {
    static State s;
    return s;
}

DialogPlugin::Backend& backend() {
    if (!S().backend) S().backend = DialogPlugin::DesktopBackend();
    return *S().backend;
}

void hideCurrent() {
    if (!S().current) return;
    S().current.reset();
    if (backend().hide) backend().hide();
}

}  // namespace

int DialogPlugin::ShowDialog(const std::optional<std::string>& title,
                             const std::optional<std::string>& message,
                             const std::optional<std::string>& positive,
                             const std::optional<std::string>& negative) {
    // One alert at a time, as on a phone: a new one replaces the one on screen (the app closes
    // the old one first anyway).
    hideCurrent();
    DialogView v{S().nextId++, title, message, positive, negative};
    if (!v.positive && !v.negative) v.positive = "OK";  // an alert always has a way out
    S().current = v;
    if (backend().show) backend().show(*S().current);
    return v.id;
}

void DialogPlugin::CloseDialog(int id) {
    if (S().current && S().current->id == id) hideCurrent();
}

void DialogPlugin::SetMessageSink(MessageSink sink) {
    S().sink = std::move(sink);
}

const DialogView* DialogPlugin::Current() {
    return S().current ? &*S().current : nullptr;
}

void DialogPlugin::Press(bool positive) {
    if (!S().current) return;
    const DialogView v = *S().current;
    // A one-button alert answers positively with its only button; its Escape is a cancel.
    const bool hasButton = positive ? v.positive.has_value() : true;
    if (!hasButton) return;
    hideCurrent();
    if (S().sink) S().sink("DialogM", positive ? "OnSubmit" : "OnCancel", std::to_string(v.id));
}

void DialogPlugin::Reset() {
    hideCurrent();
    S().sink = {};
}

void DialogPlugin::SetBackend(Backend b) {
    hideCurrent();
    S().backend = std::move(b);
}

}  // namespace pf
