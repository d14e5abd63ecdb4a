// The standard descriptors held by the program's own hand.
#pragma once

namespace cli {

// A standard descriptor (input, output, error) that the caller closed is
// taken by the null device opened the other way round, so that no file
// the program opens later gets its number (the input file as "standard
// output", to be written into) and its reads or writes still fail as on
// a closed descriptor. Nothing on Windows.
void ReserveClosedStandardDescriptors();

}  // namespace cli
