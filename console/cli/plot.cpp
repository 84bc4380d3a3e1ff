// zerkon plot: the plot of the windowed solver's plot form, written to an
// SVG or PNG file by the plot library's own call.
#include <string>
#include <vector>

#include "common.h"
#include "plot.h"
#include "subcommands.h"

namespace zerkon::cli {

const char *PlotUsage(const Run &run) {
    return Say(run, "zerkon plot -o FILE.svg|FILE.png [--size WxH] [--] FORMULA LOW HIGH\n",
               "zerkon plot -o ファイル.svg|ファイル.png [--size 幅x高さ] [--] 数式 下限 上限\n");
}

int RunPlot(const Run &run, const Arguments &) { return UsageError(run, "not yet", PlotUsage(run)); }

}  // namespace zerkon::cli
