// The descriptions of an optional-field value row (FDESC, VDESC), worked out
// when asked for and kept in the instance's location cache, so that Common
// Services is read once per distinct optional field and value. They are
// read through CS0011 and CS0012 (slots 2 and 1): a code or value Common
// Services does not know has a blank description, which stays blank for the
// life of the instance.
//
// Statuses: 0; the cache load's status; 1000 after a trace line when a
// Common Services view cannot be opened or answers an error other than 1020.
#pragma once

#include <string>

#include "framework/instance.h"

namespace qm::optional {

host::Status FieldDescription(framework::Instance& in, std::string* out);
host::Status ValueDescription(framework::Instance& in, std::string* out);
// Stores a value's description for the row's code (_CacheOptionalValueDesc):
// 0, or 1000 after internal error 39021 when the code has no setup row.
host::Status CacheValueDescription(framework::Instance& in, const std::string& code,
                                   const std::string& value, const std::string& description);
// The cached description of (code, value), when known.
const std::string* CachedValueDescription(framework::Instance& in, const std::string& code,
                                          const std::string& value);

// _PutCmpKeyCSOPTFD: puts OPTFIELD and the typed value into CS0012's key.
host::Status PutValueKey(framework::Instance& in, bool verify);

}  // namespace qm::optional
