#include "engine/set/set_layout.h"

#include <charconv>
#include <cstdio>

namespace pelk {

std::string PieceName(std::string_view base, const SetLayout& layout, std::int64_t n)
{
    char number[32];
    std::snprintf(number, sizeof number, ".%0*lld", layout.digits, static_cast<long long>(layout.firstNumber + n - 1));
    std::string name(base);
    return name += number;
}

std::optional<std::int32_t> PieceNumberOf(std::string_view name, std::string_view base, const SetLayout& layout,
                                          std::int32_t count)
{
    if (name.size() <= base.size() + 1 || !name.starts_with(base) || name[base.size()] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(base.size() + 1);
    std::int64_t number = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Written in the layout's digits, or in more without a leading zero.
    const auto fewest = static_cast<std::size_t>(layout.digits);
    const bool canonical = digits.size() == fewest || (digits.size() > fewest && digits.front() != '0');
    if (fault != std::errc{} || end != digits.data() + digits.size() || !canonical)
        return std::nullopt;
    const std::int64_t n = number - layout.firstNumber + 1;
    if (n < 1 || n > count)
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

} // namespace pelk
