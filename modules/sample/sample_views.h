// The view steps of a sample load on a signed-on company (sample_company.h
// tells the whole load): the tables of the views, and the rows of the sample
// file's view sections, sent through the view client (host/client/client.h)
// as a screen would send them.
//
// Both answer true, or false at the first refusal with *error: where and
// what ("PATH:LINE: put AP0015 CURNCODE \"XX\" answered 1142", or the
// client's reason when a value never reached the view: "PATH:LINE: 'XYZW'
// for AP0015.CURNCODE: ...") and, on the lines after it, the messages and
// trace lines the views wrote for that row. Whatever was created or
// inserted before stays; the caller throws the company away. Views opened
// here are closed before returning. `tick`, when given, is called after
// each table and each row with the roto ID, so that the caller can move a
// progress meter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "sample_file.h"

using SampleTick = std::function<void(const std::string& roto_id)>;

// Whether a view library serves every view section's roto ID; false with
// *error naming the first section ("PATH:LINE: no view library serves ...").
bool CheckViewSections(const SampleFile& file, std::string* error);

// Create (the table of the view's definition) for each roto ID.
bool CreateViewTables(host::client::Client& client, const std::vector<std::string>& roto_ids,
                      const SampleTick& tick, std::string* error);

// For each row of every view section, in file order: RecordInit, Put with
// verification of each value that is not blank, Insert. The section's
// columns name the view's fields (by name, any case, or number).
bool LoadViewSections(host::client::Client& client, const SampleFile& file,
                      const SampleTick& tick, std::string* error);
