// The framework's way to an instance's data members (InstanceMembers,
// framework/instance.h): Own(in) is the members of `in`. The framework's
// sources and its test programs include this header; no other source does,
// and every other source reaches an instance through the accessors of
// framework/instance.h.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// The friend of Instance that hands out its members.
class InstanceAccess {
 public:
  static InstanceMembers& Members(Instance& in) { return in; }
  static const InstanceMembers& Members(const Instance& in) { return in; }
};

// The data members of instance `in`.
inline InstanceMembers& Own(Instance& in) { return InstanceAccess::Members(in); }
inline const InstanceMembers& Own(const Instance& in) { return InstanceAccess::Members(in); }

}  // namespace qm::framework
