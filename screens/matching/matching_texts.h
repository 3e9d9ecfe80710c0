// The numbered texts of the statement matching screen: messages of the
// module library and captions of the screen's own library.
#pragma once

#include <cstdint>

namespace screens::matching {

// Module library messages.
inline constexpr std::int32_t kClearQuestion = 24716;
inline constexpr std::int32_t kImportedCount = 24729;
inline constexpr std::int32_t kImportFailed = 24730;
inline constexpr std::int32_t kSelectImportFile = 24713;
inline constexpr std::int32_t kImportFilter = 24714;
inline constexpr std::int32_t kNoBatchEntries = 24802;
inline constexpr std::int32_t kBatchGenerated = 24803;
inline constexpr std::int32_t kStatementDateEarly = 24804;
inline constexpr std::int32_t kScriptFramePath = 26411;
inline constexpr std::int32_t kScriptFileName = 26410;
inline constexpr std::int32_t kImportFramePath = 27246;
inline constexpr std::int32_t kPostQuestion = 24715;
inline constexpr std::int32_t kPostCategoryQuestion = 24702;
inline constexpr std::int32_t kClearExistingQuestion = 39750;
inline constexpr std::int32_t kImportCancelled = 39751;
inline constexpr std::int32_t kScriptInvalid = 39752;
inline constexpr std::int32_t kScriptFailed = 39753;
inline constexpr std::int32_t kMatchAfterCancel = 39754;
inline constexpr std::int32_t kClearFailed = 39755;
inline constexpr std::int32_t kRefreshed = 39756;
inline constexpr std::int32_t kNewGroupQuestion = 39757;
inline constexpr std::int32_t kShowMessageAgain = 39758;
// The matching editor could not select its rows (the view's text after).
inline constexpr std::int32_t kSetupError = 24023;

// Screen library captions.
inline constexpr std::int32_t kNoCaption = 1350;
inline constexpr std::int32_t kYesCaption = 1351;
inline constexpr std::int32_t kLockCaption = 1490;

}  // namespace screens::matching
