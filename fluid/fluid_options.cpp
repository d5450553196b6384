/*
 * Turns command-line text into the state a fluid run starts from. Validators refuse bad values
 * during parsing; ApplyFluidOptions then sets up the screen, the worker threads and the scripted
 * input, ApplyFluidContentOption hands the chosen look to the content manager, and
 * FluidSceneConfigOf translates the particle count. Most of this lands in static state of other
 * classes; the script source is the exception, owned by FluidRun while the input holds a plain
 * pointer to it.
 */
#include "fluid/fluid_options.h"

#include "contents/content_json.h"
#include "contents/content_m.h"
#include "data/prefs_m.h"
#include "platform/base/float_chars.h"
#include "platform/compute/compute_device.h"
#include "platform/device/virtual_device.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input_source.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

// The special members are defined here because the header only forward-declares
// ScriptedInputSource, and unique_ptr needs the complete type to delete it.
FluidRun::FluidRun() = default;
FluidRun::FluidRun(FluidRun&&) noexcept = default;
FluidRun& FluidRun::operator=(FluidRun&&) noexcept = default;
FluidRun::~FluidRun() {
    // Unregisters before the member is destroyed, so the input is not left with a dangling
    // pointer. A moved-from run holds no script and skips this.
    if (script) pf::Input::RemoveSource(script.get());
}

void AddFluidOptions(CLI::App& app, FluidOptions& o) {
    app.add_flag("--stats", o.stats, "Print the run's figures as one JSON line at the end");
    app.add_option("--dump-particles", o.dumpParticles,
                   "Write every particle (x,y,vx,vy,density,material) as CSV to FILE at the end")
        ->option_text("FILE.csv");
    app.add_option("--script", o.script, "Replay a JSON timeline of touches, tilts and rotations")
        ->check(CLI::ExistingFile);
    // Checked as text: an empty value or "nan" must not slip through a numeric conversion.
    app.add_option("--particles", o.particles, "Particle count: 4096, 8192, 16384 or 32768")
        ->check(CLI::Validator(
            [](const std::string& s) {
                for (const char* n : {"4096", "8192", "16384", "32768"})
                    if (s == n) return std::string();
                return std::string("expected 4096, 8192, 16384 or 32768");
            },
            "N"));
    app.add_option("--content", o.content,
                   "The look shown in this run (\"list\" prints the ids); the stored choice stays")
        ->option_text("ID")
        ->each([](const std::string& id) {
            // Read from the shipped packs while parsing, so an unreadable pack list leaves no
            // known ids and each id given is refused.
            const std::vector<std::string> ids = BuiltinContentIds();
            if (id == "list") {
                for (const std::string& i : ids) std::printf("%s\n", i.c_str());
                // CLI11 treats Success as a parse exit with code 0, so "list" ends parsing here
                // and never reaches o.content as a look.
                throw CLI::Success();
            }
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
            std::string known;
            for (const std::string& i : ids) known += " " + i;
            throw CLI::ValidationError("unknown content \"" + id + "\"; known:" + known);
        });
    app.add_flag("--save-content", o.saveContent,
                 "Also store --content as the remembered look, as picking it in the menu would");
    app.add_option("--size", o.size, "Screen size in pixels, WxH")
        ->check(CLI::Validator(
            [](const std::string& s) {
                return pf::ParseScreenSize(s)
                           ? std::string()
                           : "expected WxH, at most 8192 a side and 8192x4096 pixels in all, e.g. 1080x2400";
            },
            "WxH"));
    app.add_option("--dpi", o.dpi, "Dots per inch of the screen (0 = unknown)")
        ->check(CLI::Validator(
            [](const std::string& s) {
                float v = 0;
                const auto r = pf::FromChars(s.data(), s.data() + s.size(), v);
                // The end-pointer test refuses trailing text such as "420px", and "nan" fails
                // because comparisons with it are false. Negative values are refused too, which
                // keeps the default of -1 free to mean that the option was not given.
                const bool ok =
                    r.ec == std::errc{} && r.ptr == s.data() + s.size() && v >= 0.f && v <= 2000.f;
                return ok ? std::string() : std::string("expected a number from 0 to 2000");
            },
            "DPI"));
    app.add_option("--orientation", o.orientation,
                   "1 portrait, 2 upside down, 3 landscape left, 4 landscape right")
        ->check(CLI::Range(1, 4));
    app.add_option("--threads", o.threads, "Compute worker threads (0 = hardware threads)")
        ->check(CLI::Range(0, 256));
}

// Everything that can fail, the size and the script, is done first on local objects; the device,
// thread count and input are touched only after the last return of false. Keep new checks above
// that point.
bool ApplyFluidOptions(const FluidOptions& o, bool installDevice, FluidRun& run, std::string& error) {
    pf::VirtualDeviceConfig dev;
    if (!o.size.empty()) {
        const auto sz = pf::ParseScreenSize(o.size);
        if (!sz) {
            error = "--size: expected WxH, got \"" + o.size + "\"";
            return false;
        }
        dev.width = sz->x;
        dev.height = sz->y;
    }
    std::unique_ptr<pf::ScriptedInputSource> script;
    if (!o.script.empty()) {
        script = std::make_unique<pf::ScriptedInputSource>();
        // The parser only checked that the file exists; its content is first read here.
        if (!script->LoadFile(o.script)) {
            error = "--script " + o.script + ": " + script->error();
            return false;
        }
        if (script->skipped() > 0)
            std::fprintf(stderr, "slosh: --script %s: %d of its events left out (not playable)\n",
                         o.script.c_str(), script->skipped());
    }
    if (o.dpi >= 0.f) dev.dpi = o.dpi;
    dev.orientation = o.orientation;
    if (installDevice) pf::VirtualDevice::Install(dev);
    if (o.threads >= 0) pf::ComputeDevice::SetThreadCount(o.threads);
    if (script) {
        pf::Input::AddSource(script.get());
        if (run.script) pf::Input::RemoveSource(run.script.get());
        // The old source was unregistered above because this assignment deletes it. The new one
        // was registered by address, which stays valid, since moving a unique_ptr does not move
        // the object.
        run.script = std::move(script);
    }
    return true;
}

std::vector<std::string> BuiltinContentIds() {
    std::vector<std::string> ids;
    // The ids are copied as strings because the settings they come from belong to the list, which
    // is gone after the loop. A failed load gives an empty result.
    if (const auto list = LoadBuiltinContentPackList())
        for (const ContSetting* c : list->GetAllContSettings()) ids.push_back(c->ID());
    return ids;
}

void ApplyFluidContentOption(const FluidOptions& o) {
    // Cleared first so that a look from an earlier call does not linger when this one names none
    // or stores its choice. With an empty --content, --save-content alone changes nothing more.
    ContentM::s_runContID.clear();
    if (o.content.empty()) return;
    if (!o.saveContent) {
        ContentM::s_runContID = o.content;
        return;
    }
    // The remembered look goes into the loaded record, which PrefsM saves later. With no manager
    // or no record, the static fallback takes it instead.
    if (PrefsM* p = PrefsM::ST(); p && p->Dat)
        p->Dat->LastContID = o.content;
    else
        ContentM::s_fallbackLastContID = o.content;
}

FluidSceneConfig FluidSceneConfigOf(const FluidOptions& o) {
    FluidSceneConfig c;
    switch (o.particles) {
        case 4096:
            c.particles = EnumParticleCnt::NUM_4K;
            break;
        case 16384:
            c.particles = EnumParticleCnt::NUM_16K;
            break;
        case 32768:
            c.particles = EnumParticleCnt::NUM_32K;
            break;
        // Takes 8192, the default of the option, and also any count set in code that has no case
        // of its own: 5000 would give NUM_8K.
        default:
            c.particles = EnumParticleCnt::NUM_8K;
            break;
    }
    return c;
}
