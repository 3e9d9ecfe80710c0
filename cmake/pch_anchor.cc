// The one source of a precompiled-header target (cmake/qm.cmake): it holds
// nothing; the build compiles the header list into the precompiled header
// that the test programs or the view libraries reuse.
