// zerkon eval: the value of FORMULA at one point given on the command line,
// or at every point of standard input, one a line ("x" or "x y z").
//
// Standard input is read in blocks and the output gathered in a block of
// its own. The formula is compiled once and the points of a block are
// evaluated together in one call, so a line costs its parsing, its share
// of that call and its number's text: nothing is allocated per line.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <string>

#include "common.h"
#include "subcommands.h"

namespace zerkon::cli {

namespace {

// The longest line of standard input; a longer one ends the run.
constexpr std::size_t kLongestLine = 4096;
// Bytes read from standard input at once.
constexpr std::size_t kReadBlock = 1 << 16;
// Bytes of output gathered before they are written.
constexpr std::size_t kWriteBlock = 1 << 16;
// Room for one line of output: three coordinates, the value and the code,
// with their separators and JSON's names.
constexpr std::size_t kLongestOutputLine = 5 * kNumberTextCapacity + 64;
// Points of standard input gathered before they are evaluated together.
constexpr std::size_t kBatchPoints = 4096;

const std::vector<OptionDefinition> kOptions = {
    {"format", 'f', true},
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Evaluation {
    Point point;
    std::int32_t code = 0;
    double value = 0.0;  // meaningful with code 0
};

Evaluation Evaluate(const std::string &formula, const Point &point) {
    Evaluation e;
    e.point = point;
    e.code = Num_Form_Calc(formula.c_str(), point.x, point.y, point.z, &e.value);
    return e;
}

// The formula compiled once for the whole run.
struct CompiledFormula {
    explicit CompiledFormula(const std::string &cp932) : formula(ostrel_compile(cp932.c_str(), OSTREL_TEXT_CP932, &error)) {}
    ~CompiledFormula() { ostrel_free(formula); }
    CompiledFormula(const CompiledFormula &) = delete;
    CompiledFormula &operator=(const CompiledFormula &) = delete;

    ostrel_error error{};
    ostrel_formula *formula;
};

// Output gathered in a fixed block and written when it fills.
class Output {
public:
    explicit Output(const Run &run) : run_(run) {}
    ~Output() { Flush(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void Put(std::string_view text) {
        if (used_ + text.size() > kWriteBlock) Flush();
        if (text.size() > kWriteBlock) {
            WriteOut(run_, text);
            return;
        }
        std::memcpy(block_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void Flush() {
        if (used_ > 0) WriteOut(run_, std::string_view(block_, used_));
        used_ = 0;
    }

private:
    const Run &run_;
    char block_[kWriteBlock];
    std::size_t used_ = 0;
};

// Appends the text of a number to a line under construction.
char *PutNumber(char *at, double value) { return at + ShortestText(value, at); }

char *PutText(char *at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// A number of JSON: its text, or null where JSON has no number.
char *PutJsonNumber(char *at, double value) {
    if (value - value != 0.0) return PutText(at, "null");  // inf or nan
    return PutNumber(at, value);
}

char *PutCode(char *at, std::int32_t code) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(code));
    return PutText(at, std::string_view(digits, static_cast<std::size_t>(n)));
}

// One line of output for an evaluation (for JSON, the object without a
// separator or line end).
std::size_t FormatEvaluation(const Evaluation &e, Format format, char *line) {
    char *at = line;
    const bool hasValue = e.code == 0;
    switch (format) {
    case Format::Text:
        // A point without a value reads as nan, which strtod reads back as
        // "not a number"; the warning itself goes to standard error.
        at = hasValue ? PutNumber(at, e.value) : PutText(at, "nan");
        *at++ = '\n';
        break;
    case Format::Csv:
        at = PutNumber(at, e.point.x);
        *at++ = ',';
        at = PutNumber(at, e.point.y);
        *at++ = ',';
        at = PutNumber(at, e.point.z);
        *at++ = ',';
        if (hasValue) at = PutNumber(at, e.value);
        *at++ = ',';
        at = PutCode(at, e.code);
        *at++ = '\n';
        break;
    case Format::Json:
        at = PutText(at, "{\"x\":");
        at = PutJsonNumber(at, e.point.x);
        at = PutText(at, ",\"y\":");
        at = PutJsonNumber(at, e.point.y);
        at = PutText(at, ",\"z\":");
        at = PutJsonNumber(at, e.point.z);
        at = PutText(at, ",\"value\":");
        at = hasValue ? PutJsonNumber(at, e.value) : PutText(at, "null");
        at = PutText(at, ",\"code\":");
        at = PutCode(at, e.code);
        *at++ = '}';
        break;
    }
    return static_cast<std::size_t>(at - line);
}

constexpr char kCsvHeader[] = "x,y,z,value,code\n";

// Reads the fields of one line of input: x, or x y z (y and z 0 when
// absent; "x y" gives z = 0), separated by blanks or tabs.
bool ParsePointLine(std::string_view line, Point *point) {
    double fields[3] = {0.0, 0.0, 0.0};
    int count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (count == 3 || !ParseNumber(line.substr(i, end - i), &fields[count])) return false;
        ++count;
        i = end;
    }
    if (count == 0) return false;
    *point = Point{fields[0], fields[1], fields[2]};
    return true;
}

// Reads what the input has now, up to room bytes (at least one, unless the
// input has ended): a terminal or a pipe gives what was written, without
// waiting for a whole block. 0 at the end of the input, -1 when it cannot
// be read.
ssize_t ReadSome(std::FILE *in, char *into, std::size_t room) {
    for (;;) {
        const ssize_t got = read(fileno(in), into, room);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// What the run met on its way through standard input.
struct StreamTally {
    long long line = 0;            // lines read
    long long withoutValue = 0;    // points with a warning
    long long firstWarningLine = 0;
    std::int32_t firstWarning = 0;
};

std::string LineContext(const Run &run, long long line) {
    return std::string(Say(run, "line ", "")) + std::to_string(line) + Say(run, ": ", " 行目: ");
}

// Points read but not yet evaluated, with the line number of the first.
struct Batch {
    double x[kBatchPoints];
    double y[kBatchPoints];
    double z[kBatchPoints];
    double values[kBatchPoints];
    std::int32_t codes[kBatchPoints];
    std::size_t count = 0;
    long long firstLine = 0;
};

// Evaluates the gathered points in one call and puts out their lines in
// order; a fatal code ends the output at its point. Gives the exit status.
int EvaluateBatch(const Run &run, const ostrel_formula *compiled, const std::string &formula, Format format,
                  Batch *batch, Output *output, StreamTally *tally) {
    const std::size_t count = batch->count;
    batch->count = 0;
    if (count == 0) return kExitSuccess;
    ostrel_eval_array(compiled, static_cast<std::int64_t>(count), batch->x, batch->y, batch->z, 0.0, 0.0,
                      batch->values, batch->codes);
    char line[kLongestOutputLine];
    for (std::size_t i = 0; i < count; ++i) {
        const long long lineNumber = batch->firstLine + static_cast<long long>(i);
        Evaluation e;
        e.point = Point{batch->x[i], batch->y[i], batch->z[i]};
        e.code = batch->codes[i];
        e.value = batch->values[i];
        if (format == Format::Json) output->Put(lineNumber == 1 ? "\n" : ",\n");
        output->Put(std::string_view(line, FormatEvaluation(e, format, line)));
        if (OSTREL_IS_FATAL(e.code)) {
            output->Flush();
            ReportCode(run, e.code, formula, LineContext(run, lineNumber));
            return kExitFatal;
        }
        if (e.code != 0 && tally->withoutValue++ == 0) {
            tally->firstWarning = e.code;
            tally->firstWarningLine = lineNumber;
        }
    }
    return kExitSuccess;
}

// Evaluates every line of standard input; gives the exit status.
int EvaluateStream(const Run &run, const ostrel_formula *compiled, const std::string &formula, Format format) {
    Output output(run);
    if (format == Format::Csv) output.Put(kCsvHeader);
    if (format == Format::Json) output.Put("[");

    static char block[kReadBlock + kLongestLine];
    static Batch batch;
    batch.count = 0;
    StreamTally tally;
    std::size_t held = 0;  // bytes of block not yet taken as lines
    bool ended = false;
    int status = kExitSuccess;
    while (status == kExitSuccess && !(ended && held == 0)) {
        if (!ended) {
            // What was computed goes out before the program waits for more
            // input, so a user typing points, or a program feeding them one
            // at a time, sees each value as soon as it exists.
            output.Flush();
            std::fflush(run.out);
            const ssize_t got = ReadSome(run.in, block + held, sizeof block - held);
            if (got < 0) {
                ReportError(run, std::string(Say(run, "cannot read the input: ", "入力を読めません: ")) +
                                     std::strerror(errno));
                status = kExitFatal;
                break;
            }
            held += static_cast<std::size_t>(got);
            if (got == 0) ended = true;
        }
        std::size_t start = 0;
        for (;;) {
            char *newline = static_cast<char *>(std::memchr(block + start, '\n', held - start));
            std::size_t end;
            if (newline != nullptr) {
                end = static_cast<std::size_t>(newline - block);
            } else if (ended && start < held) {
                end = held;  // a last line without its newline
            } else {
                break;
            }
            const std::string_view text(block + start, end - start);
            start = newline != nullptr ? end + 1 : end;
            ++tally.line;
            if (text.size() > kLongestLine) {
                // The lines before it come out first, as they were read.
                status = EvaluateBatch(run, compiled, formula, format, &batch, &output, &tally);
                if (status != kExitSuccess) break;
                output.Flush();
                ReportError(run, LineContext(run, tally.line) +
                                     Say(run, "the line is longer than 4096 bytes", "行が 4096 バイトを超えています"));
                status = kExitUsage;
                break;
            }
            Point point;
            if (!ParsePointLine(text, &point)) {
                status = EvaluateBatch(run, compiled, formula, format, &batch, &output, &tally);
                if (status != kExitSuccess) break;
                output.Flush();
                ReportError(run, LineContext(run, tally.line) +
                                     Say(run, "expected x, or x y z, as numbers: ",
                                         "x または x y z を数値で指定してください: ") +
                                     Utf8OfTyped(text));
                status = kExitUsage;
                break;
            }
            if (batch.count == 0) batch.firstLine = tally.line;
            batch.x[batch.count] = point.x;
            batch.y[batch.count] = point.y;
            batch.z[batch.count] = point.z;
            if (++batch.count == kBatchPoints) {
                status = EvaluateBatch(run, compiled, formula, format, &batch, &output, &tally);
                if (status != kExitSuccess) break;
            }
        }
        // Everything read so far is answered before the program waits for
        // more input.
        if (status == kExitSuccess) status = EvaluateBatch(run, compiled, formula, format, &batch, &output, &tally);
        if (start == 0 && held == sizeof block && status == kExitSuccess) {
            // A block full without a line end: the line is too long.
            output.Flush();
            ReportError(run, LineContext(run, tally.line + 1) +
                                 Say(run, "the line is longer than 4096 bytes", "行が 4096 バイトを超えています"));
            status = kExitUsage;
        }
        std::memmove(block, block + start, held - start);
        held -= start;
    }
    if (format == Format::Json) output.Put(tally.line > 0 ? "\n]\n" : "]\n");
    output.Flush();
    if (status == kExitSuccess && tally.withoutValue > 0) {
        ReportCode(run, tally.firstWarning, formula, LineContext(run, tally.firstWarningLine));
        if (tally.withoutValue > 1)
            ReportError(run, std::to_string(tally.withoutValue) +
                                 Say(run, " points in all have no value", " 個の点で値がありません"));
        status = kExitWarning;
    }
    return FinishOutput(run, status);
}

}  // namespace

const char *EvalUsage(const Run &run) {
    return Say(run, "zerkon eval [--format text|csv|json] [--] FORMULA [X [Y [Z]]]\n",
               "zerkon eval [--format text|csv|json] [--] 数式 [X [Y [Z]]]\n");
}

int RunEval(const Run &run, const Arguments &arguments) {
    ParsedArguments parsed;
    std::string problem;
    if (!ParseArguments(run, arguments, kOptions, &parsed, &problem)) return UsageError(run, problem, EvalUsage(run));
    if (parsed.help) {
        return PrintHelp(run, EvalUsage(run),
                         "Prints the value of FORMULA at (X, Y, Z); Y and Z are 0 unless given.\n"
                         "Without X, reads points from standard input, one a line (x, or x y z),\n"
                         "and prints one value a line; a point without a value prints nan.\n"
                         "  --format F  text (the default), csv or json\n",
                         "数式の (X, Y, Z) での値を表示します。Y と Z は省略時 0 です。\n"
                         "X を省略すると標準入力から 1 行に 1 点（x または x y z）を読み、\n"
                         "1 行に 1 つ値を表示します。値のない点は nan と表示します。\n"
                         "  --format F  text（既定）、csv、json\n");
    }
    Format format;
    if (!ParseFormat(run, parsed, &format, &problem)) return UsageError(run, problem, EvalUsage(run));
    if (parsed.positionals.empty())
        return UsageError(run, std::string(Say(run, "missing argument ", "引数が足りません: ")) + "FORMULA",
                          EvalUsage(run));
    if (parsed.positionals.size() > 4) {
        problem = std::string(Say(run, "unexpected argument ", "余分な引数: ")) + Utf8OfTyped(parsed.positionals[4]);
        return UsageError(run, problem, EvalUsage(run));
    }
    const std::string formula = FormulaOfArgument(parsed.positionals[0]);

    if (parsed.positionals.size() == 1) {
        // A formula that does not compile fails at any point: say so before
        // reading any input.
        const CompiledFormula compiled(formula);
        if (compiled.formula == nullptr) {
            ReportCode(run, compiled.error.code, formula);
            return kExitFatal;
        }
        return EvaluateStream(run, compiled.formula, formula, format);
    }

    Point point;
    double *coordinates[] = {&point.x, &point.y, &point.z};
    const char *names[] = {"X", "Y", "Z"};
    for (std::size_t i = 1; i < parsed.positionals.size(); ++i)
        if (!ParseNumberArgument(run, parsed.positionals[i], names[i - 1], coordinates[i - 1], &problem))
            return UsageError(run, problem, EvalUsage(run));

    const Evaluation e = Evaluate(formula, point);
    char line[kLongestOutputLine];
    // A fatal code leaves no value to show; JSON still says which code.
    if (format == Format::Json) {
        WriteOut(run, std::string_view(line, FormatEvaluation(e, format, line)));
        WriteOut(run, "\n");
    } else if (!OSTREL_IS_FATAL(e.code)) {
        if (format == Format::Csv) WriteOut(run, kCsvHeader);
        WriteOut(run, std::string_view(line, FormatEvaluation(e, format, line)));
    }
    if (e.code != 0) ReportCode(run, e.code, formula);
    return FinishOutput(run, StatusOfCode(e.code));
}

}  // namespace zerkon::cli
