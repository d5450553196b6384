/*
 * Reuses command lists through a last-in, first-out pool. Get hands the caller sole ownership as a
 * raw pointer, and Release takes it back.
 */
#include "platform/gfx/command_buffer.h"

#include <memory>

namespace pf {

namespace {
std::vector<std::unique_ptr<CommandBuffer>>& FreeLists() {
    static std::vector<std::unique_ptr<CommandBuffer>> free;
    return free;
}
}  // namespace

CommandBuffer* CommandBufferPool::Get(std::string_view name) {
    auto& free = FreeLists();
    std::unique_ptr<CommandBuffer> cmd;
    if (free.empty()) {
        cmd = std::make_unique<CommandBuffer>();
    } else {
        cmd = std::move(free.back());
        free.pop_back();
    }
    cmd->SetName(std::string(name));
    cmd->Clear();
    return cmd.release();
}

void CommandBufferPool::Release(CommandBuffer* cmd) {
    if (!cmd) return;
    // Clearing here lets go of the textures the commands share, so an idle list keeps none alive.
    cmd->Clear();
    FreeLists().emplace_back(cmd);
}

}  // namespace pf
