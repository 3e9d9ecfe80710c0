// What the two screens that print on form locations share: the cheque
// screen of one entry (QM2400) and the form runs (QM2300). Both list the
// bank's form locations, where only digits reach the next number and a
// specification file is a catalogued report, chosen or typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/desktop.h"
#include "messages.h"

namespace screens::batch_processing {

// Typed text without the blanks around it.
std::string Stripped(std::string_view text);
// Only the digits of a typed next number.
std::string DigitsOnly(std::string_view text);
// The keys the next number's column takes: the digits (main keys and the
// numeric pad), Backspace, Tab, the four arrows and Delete.
bool NextNumberKey(std::int32_t key);

// The specification report of a base name: "QMSPECS[" + base + ".rpt]".
std::string SpecificationReport(std::string_view base);
// The base name of a specification file (upper case, without folder or
// ".RPT") when it names a catalogued report; false for an empty name, one
// holding "[" or "]", and one no report answers to.
bool CataloguedSpecification(std::string_view file, std::string* base);
// A specification chosen or typed, as it is stored: trimmed and in
// capitals. An empty name is taken (none chosen); one that is not
// catalogued shows 21760 and answers false.
bool TakeSpecification(framework::MessageModule& messages, std::string_view chosen,
                       std::string* stored);
// The file dialog over the report folder, titled by message `title`,
// starting at `current` ("*.rpt" when empty): the path chosen, trimmed, or
// empty when cancelled.
std::string ChooseSpecificationFile(host::ui::Desktop& desktop, framework::MessageModule& messages,
                                    std::int32_t title, std::string_view current,
                                    std::int32_t owner);

}  // namespace screens::batch_processing
