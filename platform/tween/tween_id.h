#pragma once
// TweenId: the key tweens are found by. It is either an int or an object pointer, and two ids
// match when kind and value are equal (the int 5 matches every tween whose id is the int 5). A
// pointer key also matches tweens whose target is that pointer, see MatchesKey in tween.cpp. The
// empty id and the null pointer match nothing, so a lookup with them never sweeps up every
// tween that was given no id.
#include <cstdint>

namespace pf::tw {

class TweenId {
public:
    enum class Kind : std::uint8_t { None, Int, Pointer };

    constexpr TweenId() = default;
    constexpr TweenId(int value) : kind_(Kind::Int), int_(value) {}  // NOLINT: implicit on purpose
    constexpr TweenId(const void* value)                             // NOLINT: implicit on purpose
        : kind_(value ? Kind::Pointer : Kind::None), ptr_(value) {}

    constexpr Kind kind() const { return kind_; }
    constexpr bool empty() const { return kind_ == Kind::None; }
    constexpr int intValue() const { return int_; }
    constexpr const void* pointer() const { return ptr_; }

    constexpr bool operator==(const TweenId& o) const {
        if (kind_ != o.kind_) return false;
        switch (kind_) {
            case Kind::Int:
                return int_ == o.int_;
            case Kind::Pointer:
                return ptr_ == o.ptr_;
            case Kind::None:
                return true;
        }
        return false;
    }

private:
    Kind kind_ = Kind::None;
    int int_ = 0;
    const void* ptr_ = nullptr;
};

}  // namespace pf::tw
