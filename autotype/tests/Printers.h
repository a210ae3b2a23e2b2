// Readable failure messages for the library's values.
#pragma once

#include <kh_autotype/Resolve.h>

#include <ostream>

namespace KhAutoType {

// Tells GoogleTest how to print steps and actions when a comparison fails. It finds these
// overloads through the argument's type, so they must stay in the same namespace as the types
// themselves.
inline void PrintTo(const TypeText& t, std::ostream* os) { *os << "text \"" << t.text << '"'; }
inline void PrintTo(const PressKey& k, std::ostream* os) { *os << "key " << static_cast<int>(k.key); }
inline void PrintTo(const Pause& p, std::ostream* os) { *os << "pause " << p.milliseconds; }
inline void PrintTo(const SetKeyDelay& d, std::ostream* os) { *os << "key delay " << d.milliseconds; }
inline void PrintTo(const FieldRef& f, std::ostream* os) { *os << "field " << static_cast<int>(f.field); }

}  // namespace KhAutoType
