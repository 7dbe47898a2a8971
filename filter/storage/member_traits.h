// What the record tables (fixed layouts, variable items, column rules) learn from a member
// pointer: the record it belongs to, the member's type and, for an array, its element type and
// count (a member that is no array counts as one element).
#ifndef MPP_FILTER_STORAGE_MEMBER_TRAITS_H
#define MPP_FILTER_STORAGE_MEMBER_TRAITS_H

#include <cstddef>
#include <cstdint>

namespace mpp::member_traits {

template <typename M>
struct MemberOf;
template <typename R, typename F>
struct MemberOf<F R::*> {
    using Record = R;
    using Field = F;
};

template <typename F>
struct Elements {
    using Type = F;
    static constexpr uint32_t kCount = 1;
};
template <typename E, size_t N>
struct Elements<E[N]> {
    using Type = E;
    static constexpr uint32_t kCount = N;
};

template <auto member>
using RecordOf = typename MemberOf<decltype(member)>::Record;
template <auto member>
using FieldOf = typename MemberOf<decltype(member)>::Field;
template <auto member>
using ElementOf = typename Elements<FieldOf<member>>::Type;

}  // namespace mpp::member_traits

#endif
