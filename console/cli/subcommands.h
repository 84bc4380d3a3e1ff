// The subcommands of zerkon. Each reads its arguments (what follows its
// name on the command line), does its job and gives the exit status.
#pragma once

#include <string>
#include <vector>

#include "common.h"

namespace zerkon::cli {

using Arguments = std::vector<std::string>;

// zerkon roots FORMULA LOW HIGH [-y Y] [-z Z] [--scan] [--format F]
int RunRoots(const Run &run, const Arguments &arguments);
// zerkon eval FORMULA [X [Y [Z]]] [--format F]; without X, points from input
int RunEval(const Run &run, const Arguments &arguments);
// zerkon plot FORMULA LOW HIGH -o FILE.svg|FILE.png [--size WxH]
int RunPlot(const Run &run, const Arguments &arguments);
// zerkon codes [N] [--format F]
int RunCodes(const Run &run, const Arguments &arguments);

// The synopsis of each subcommand ("zerkon roots ..."), in the run's
// language (UTF-8).
const char *RootsUsage(const Run &run);
const char *EvalUsage(const Run &run);
const char *PlotUsage(const Run &run);
const char *CodesUsage(const Run &run);

}  // namespace zerkon::cli
