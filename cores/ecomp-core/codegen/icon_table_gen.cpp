// Reads the icon drawings file and writes the C++ op table that the icon
// painters run. Any line it cannot read exactly fails the build with the line
// number, so a mistyped drawing never reaches the program.
//
// usage: icon_table_gen <drawings.txt> <out.cpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kIconCount = 230;
constexpr double pi = std::numbers::pi;

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Pt {
    double x = 0;
    double y = 0;
};

struct Op {
    std::string kind;
    int flag = 0;
    int n = 0;
    std::vector<double> f;
    std::vector<Pt> points;
};

// The variables an expression may use: k, θ.
struct Vars {
    std::optional<double> k;
    std::optional<double> theta;
};

class Cursor {
  public:
    explicit Cursor(std::string_view s) : s_(s) {}

    void skip_spaces() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    [[nodiscard]] bool at_end() {
        skip_spaces();
        return pos_ >= s_.size();
    }
    [[nodiscard]] bool peek(std::string_view lit) {
        skip_spaces();
        return s_.substr(pos_, lit.size()) == lit;
    }
    [[nodiscard]] bool peek_raw(std::string_view lit) const {
        return s_.substr(pos_, lit.size()) == lit;
    }
    bool accept(std::string_view lit) {
        if (!peek(lit)) return false;
        pos_ += lit.size();
        return true;
    }
    void expect(std::string_view lit) {
        if (!accept(lit)) fail("expected '" + std::string(lit) + "'");
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw ParseError(what + " at \"" + std::string(s_.substr(pos_, 24)) + "\"");
    }

    // A minus sign: ASCII or U+2212.
    bool accept_minus() {
        if (accept("\xE2\x88\x92")) return true;  // U+2212
        return accept("-");
    }

    int integer() {
        skip_spaces();
        std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        if (start == pos_) fail("expected a whole number");
        return std::stoi(std::string(s_.substr(start, pos_ - start)));
    }

    // expr := term (('+' | '−') term)*
    double expr(const Vars& v) {
        double value = term(v);
        for (;;) {
            if (accept("+")) {
                value += term(v);
            } else if (peek_minus_operator()) {
                accept_minus();
                value -= term(v);
            } else {
                return value;
            }
        }
    }

    Pt point(const Vars& v = {}) {
        expect("(");
        Pt p;
        p.x = expr(v);
        expect(",");
        p.y = expr(v);
        expect(")");
        return p;
    }

  private:
    // A minus that continues an expression, never one that starts the next
    // number of a list ("(1, 2) −3" does not occur, so any minus here is binary).
    bool peek_minus_operator() { return peek("\xE2\x88\x92") || peek("-"); }

    // term := unary (('·' | '*' | '/' | juxtaposition) unary)*
    double term(const Vars& v) {
        double value = unary(v);
        for (;;) {
            if (accept("\xC2\xB7") || accept("*")) {  // U+00B7
                value *= unary(v);
            } else if (accept("/")) {
                const double d = unary(v);
                if (d == 0) fail("division by zero");
                value /= d;
            } else if (peek_raw("\xCF\x80") || peek_raw("(") || peek_raw("k") ||
                       peek_raw("\xCE\xB8")) {
                value *= unary(v);  // 3π, 0.77π, 2(…)
            } else {
                return value;
            }
        }
    }

    double unary(const Vars& v) {
        if (accept_minus()) return -unary(v);
        return primary(v);
    }

    double primary(const Vars& v) {
        skip_spaces();
        if (accept("\xCF\x80")) return pi;  // π
        if (accept("\xCE\xB8")) {           // θ
            if (!v.theta) fail("θ outside a 'for k … and θ' list");
            return *v.theta;
        }
        if (peek_raw("k") && !peek_raw("k =")) {
            ++pos_;
            if (!v.k) fail("k outside a counted list");
            return *v.k;
        }
        if (accept("(")) {
            const double value = expr(v);
            expect(")");
            return value;
        }
        std::size_t start = pos_;
        bool dot = false;
        while (pos_ < s_.size() &&
               ((s_[pos_] >= '0' && s_[pos_] <= '9') || (s_[pos_] == '.' && !dot))) {
            if (s_[pos_] == '.') dot = true;
            ++pos_;
        }
        if (start == pos_) fail("expected a number");
        const std::string text(s_.substr(start, pos_ - start));
        if (text.front() == '.' || text.back() == '.') fail("malformed number");
        return std::strtod(text.c_str(), nullptr);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

constexpr std::string_view kEnDash = "\xE2\x80\x93";    // –
constexpr std::string_view kArrow = "\xE2\x86\x92";     // →
constexpr std::string_view kTimes = "\xC3\x97";         // ×
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …
constexpr std::string_view kStepSep = " \xC2\xB7 ";     // " · "

// "k = i … j"
std::pair<int, int> k_range(Cursor& c) {
    c.expect("k =");
    const int first = c.integer();
    c.expect(kEllipsis);
    const int last = c.integer();
    if (last < first) c.fail("empty k range");
    return {first, last};
}

Pt on_circle(Pt centre, double r, double angle) {
    return {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
}

// Reads past an expression in k (or θ), keeping where it starts so that it can
// be evaluated again for every value.
Cursor skip_expr(Cursor& c, const Vars& sample) {
    const Cursor at = c;
    c.expr(sample);
    return at;
}

std::vector<double> eval_per_k(const Cursor& at, int first, int last) {
    std::vector<double> out;
    for (int k = first; k <= last; ++k) {
        Cursor again = at;
        out.push_back(again.expr(Vars{static_cast<double>(k), std::nullopt}));
    }
    return out;
}

// One item of a "through:" list; appends its points.
void through_item(Cursor& c, std::vector<Pt>& pts) {
    if (c.peek("(")) {
        pts.push_back(c.point());
        return;
    }
    if (c.accept("for")) {
        // for k = i … j and θ = E(k), N points about (x, y): radius r at E(θ), …
        const auto [first, last] = k_range(c);
        c.expect("and");
        c.expect("\xCE\xB8 =");
        const Cursor theta_at = skip_expr(c, Vars{0.0, std::nullopt});
        const std::vector<double> thetas = eval_per_k(theta_at, first, last);
        c.expect(",");
        const int count = c.integer();
        c.expect("points about");
        const Pt centre = c.point();
        c.expect(":");
        std::vector<std::pair<double, Cursor>> entries;
        for (int i = 0; i < count; ++i) {
            if (i > 0) c.expect(",");
            c.expect("radius");
            const double r = c.expr({});
            c.expect("at");
            entries.emplace_back(r, skip_expr(c, Vars{std::nullopt, 0.0}));
        }
        for (const double theta : thetas) {
            for (const auto& [r, at] : entries) {
                Cursor again = at;
                pts.push_back(on_circle(centre, r, again.expr(Vars{std::nullopt, theta})));
            }
        }
        return;
    }
    const int count = c.integer();
    if (c.accept("points on the circle centre")) {
        const Pt centre = c.point();
        c.expect("radius");
        const double r = c.expr({});
        c.expect("at angles");
        const Cursor angle_at = skip_expr(c, Vars{0.0, std::nullopt});
        c.expect(",");
        const auto [first, last] = k_range(c);
        if (last - first + 1 != count) c.fail("point count does not match the k range");
        for (const double a : eval_per_k(angle_at, first, last))
            pts.push_back(on_circle(centre, r, a));
        return;
    }
    if (c.accept("points on circles centre")) {
        // … at angles E(k), k = i … j, radius r1 for even k and r2 for odd k
        const Pt centre = c.point();
        c.expect("at angles");
        const Cursor angle_at = skip_expr(c, Vars{0.0, std::nullopt});
        c.expect(",");
        const auto [first, last] = k_range(c);
        if (last - first + 1 != count) c.fail("point count does not match the k range");
        c.expect(", radius");
        const double even = c.expr({});
        c.expect("for even k and");
        const double odd = c.expr({});
        c.expect("for odd k");
        const auto angles = eval_per_k(angle_at, first, last);
        for (int k = first; k <= last; ++k) {
            pts.push_back(on_circle(centre, k % 2 == 0 ? even : odd,
                                    angles[static_cast<std::size_t>(k - first)]));
        }
        return;
    }
    if (c.accept("points of the curve")) {
        Pt p[4];
        for (auto& q : p) q = c.point();
        c.expect("at t = k/");
        const int steps = c.integer();
        c.expect(",");
        const auto [first, last] = k_range(c);
        if (last - first + 1 != count) c.fail("point count does not match the k range");
        if (last > steps) c.fail("k beyond the curve's end");
        for (int k = first; k <= last; ++k) {
            const double t = static_cast<double>(k) / steps;
            const double u = 1 - t;
            const double w0 = u * u * u;
            const double w1 = 3 * u * u * t;
            const double w2 = 3 * u * t * t;
            const double w3 = t * t * t;
            pts.push_back({w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
                           w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y});
        }
        return;
    }
    c.fail("unknown point list item");
}

// "through: item; item …" [turned by E about (x, y)]
std::vector<Pt> through_list(Cursor& c) {
    std::vector<Pt> pts;
    through_item(c, pts);
    while (c.accept(";")) through_item(c, pts);
    if (c.accept("turned by")) {
        const double phi = c.expr({});
        c.expect("about");
        const Pt about = c.point();
        for (auto& p : pts) {
            const double dx = p.x - about.x;
            const double dy = p.y - about.y;
            p = {about.x + dx * std::cos(phi) - dy * std::sin(phi),
                 about.y + dx * std::sin(phi) + dy * std::cos(phi)};
        }
    }
    return pts;
}

std::vector<Pt> point_list(Cursor& c) {
    std::vector<Pt> pts;
    while (c.peek("(")) pts.push_back(c.point());
    return pts;
}

void step(Cursor& c, std::vector<Op>& ops) {
    auto op_of = [](std::string kind) {
        Op op;
        op.kind = std::move(kind);
        return op;
    };
    if (c.accept("segments on rays from")) {
        // segments on rays from (x, y) at angles E(k), k = i … j, radius r1 to r2
        const Pt centre = c.point();
        c.expect("at angles");
        const Cursor angle_at = skip_expr(c, Vars{0.0, std::nullopt});
        c.expect(",");
        const auto [first, last] = k_range(c);
        c.expect(", radius");
        const double r1 = c.expr({});
        c.expect("to");
        const double r2 = c.expr({});
        for (const double a : eval_per_k(angle_at, first, last)) {
            const Pt p1 = on_circle(centre, r1, a);
            const Pt p2 = on_circle(centre, r2, a);
            Op op = op_of("Segment");
            op.f = {p1.x, p1.y, p2.x, p2.y, 1.42};
            ops.push_back(op);
        }
        return;
    }
    if (c.accept("segment")) {
        Op op = op_of("Segment");
        const Pt a = c.point();
        c.expect(kEnDash);
        const Pt b = c.point();
        double width = 1.42;
        if (c.accept("width")) width = c.expr({});
        op.f = {a.x, a.y, b.x, b.y, width};
        ops.push_back(op);
        return;
    }
    if (c.accept("dots")) {
        // dots r on the circle centre (x, y) radius ρ at angles a, b, …
        const double r = c.expr({});
        c.expect("on the circle centre");
        const Pt centre = c.point();
        c.expect("radius");
        const double rho = c.expr({});
        c.expect("at angles");
        do {
            const Pt p = on_circle(centre, rho, c.expr({}));
            Op op = op_of("Dot");
            op.f = {p.x, p.y, r};
            ops.push_back(op);
        } while (c.accept(","));
        return;
    }
    for (const char* kind : {"path", "outline"}) {
        if (!c.accept(kind)) continue;
        Op op = op_of(std::string(kind) == "path" ? "Path" : "Outline");
        op.f = {c.expr({})};
        if (c.accept("through:")) {
            op.points = through_list(c);
        } else {
            c.expect(":");
            op.points = point_list(c);
        }
        if (op.points.size() < 2) c.fail("too few points");
        ops.push_back(op);
        return;
    }
    if (c.accept("triangle")) {
        Op op = op_of("Triangle");
        op.f = {c.expr({})};
        c.expect(":");
        op.points = point_list(c);
        if (op.points.size() != 3) c.fail("a triangle takes three points");
        ops.push_back(op);
        return;
    }
    for (const char* kind : {"dot", "ring"}) {
        if (!c.accept(kind)) continue;
        Op op = op_of(std::string(kind) == "dot" ? "Dot" : "Ring");
        const Pt p = c.point();
        op.f = {p.x, p.y, c.expr({})};
        ops.push_back(op);
        return;
    }
    for (const char* kind : {"frame", "block"}) {
        if (!c.accept(kind)) continue;
        const bool frame = std::string(kind) == "frame";
        Op op = op_of(frame ? "Frame" : "Block");
        const Pt a = c.point();
        c.expect(kEnDash);
        const Pt b = c.point();
        c.expect("k");
        op.f = {a.x, a.y, b.x, b.y, c.expr({})};
        if (frame) {
            if (c.accept("centred")) {
                op.flag = 1;
            } else {
                c.expect("inside");
            }
        }
        ops.push_back(op);
        return;
    }
    // arc (cx, cy) ρ: a → b, n steps; elliptic arc (cx, cy) rx × ry: a → b, n steps
    const bool elliptic = c.accept("elliptic arc");
    if (elliptic || c.accept("arc")) {
        Op op = op_of(elliptic ? "EllipticArc" : "Arc");
        const Pt centre = c.point();
        op.f = {centre.x, centre.y, c.expr({})};
        if (elliptic) {
            c.expect(kTimes);
            op.f.push_back(c.expr({}));
        }
        c.expect(":");
        op.f.push_back(c.expr({}));
        c.expect(kArrow);
        op.f.push_back(c.expr({}));
        c.expect(",");
        op.n = c.integer();
        c.expect("steps");
        ops.push_back(op);
        return;
    }
    if (c.accept("curve")) {
        Op op = op_of("Curve");
        for (int i = 0; i < 4; ++i) op.points.push_back(c.point());
        c.expect(",");
        op.n = c.integer();
        c.expect("steps");
        ops.push_back(op);
        return;
    }
    if (c.accept("ellipse")) {
        Op op = op_of("Ellipse");
        const Pt centre = c.point();
        const double rx = c.expr({});
        c.expect(kTimes);
        const double ry = c.expr({});
        c.expect(",");
        op.n = c.integer();
        c.expect("points");
        op.f = {centre.x, centre.y, rx, ry};
        ops.push_back(op);
        return;
    }
    if (c.accept("cloud")) {
        Op op = op_of("Cloud");
        if (c.accept("open")) {
            op.flag = 1;
        } else {
            c.expect("closed");
        }
        c.expect(", y");
        op.f = {c.expr({})};
        ops.push_back(op);
        return;
    }
    c.fail("unknown drawing step");
}

std::vector<std::string_view> split_steps(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto at = text.find(kStepSep);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + kStepSep.size());
    }
}

// Exact float literal: hexadecimal, so no digit is lost on the way.
std::string literal(double value) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) throw ParseError("a number outside float range");
    if (f == 0.0F) return "0.0F";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%aF", static_cast<double>(f));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: icon_table_gen <drawings.txt> <out.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::vector<std::vector<Op>> icons(kIconCount);
    std::vector<bool> seen(kIconCount, false);
    std::string line;
    int line_no = 0;
    int expected_id = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        try {
            Cursor c(line);
            const int id = c.integer();
            if (id != expected_id)
                throw ParseError("icons must come in order; expected " +
                                 std::to_string(expected_id));
            if (id >= kIconCount) throw ParseError("icon id beyond the last icon");
            c.expect(":");
            const std::string_view body = std::string_view(line).substr(line.find(':') + 1);
            for (const auto text : split_steps(body)) {
                Cursor sc(text);
                step(sc, icons[static_cast<std::size_t>(id)]);
                if (!sc.at_end()) sc.fail("unread text after the step");
            }
            seen[static_cast<std::size_t>(id)] = true;
            ++expected_id;
        } catch (const std::exception& e) {
            std::cerr << argv[1] << ":" << line_no << ": " << e.what() << "\n";
            return 1;
        }
    }
    if (expected_id != kIconCount) {
        std::cerr << argv[1] << ": icons end at " << expected_id << ", expected " << kIconCount
                  << "\n";
        return 1;
    }

    std::ostringstream ops_out;
    std::ostringstream points_out;
    std::ostringstream ranges_out;
    std::size_t op_count = 0;
    std::size_t point_count = 0;
    try {
        for (int id = 0; id < kIconCount; ++id) {
            const auto& list = icons[static_cast<std::size_t>(id)];
            ranges_out << "    {" << op_count << ", " << list.size() << "},  // " << id << "\n";
            for (const auto& op : list) {
                ops_out << "    {IconOpKind::" << op.kind << ", " << op.flag << ", " << op.n
                        << ", {";
                for (std::size_t i = 0; i < op.f.size(); ++i)
                    ops_out << (i ? ", " : "") << literal(op.f[i]);
                ops_out << "}, " << point_count << ", " << op.points.size() << "},\n";
                for (const auto& p : op.points) {
                    points_out << "    {" << literal(p.x) << ", " << literal(p.y) << "},\n";
                }
                point_count += op.points.size();
                ++op_count;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    if (op_count > 0xFFFF || point_count > 0xFFFF) {
        std::cerr << argv[1] << ": table too large\n";
        return 1;
    }

    std::ofstream out(argv[2]);
    out << "// Written by icon_table_gen from the icon drawings file; do not edit.\n"
           "#include \"icons/icon_table.hpp\"\n\n"
           "namespace ondrel::ecomp {\n\n"
           "const IconOp kIconOps[] = {\n"
        << ops_out.str()
        << "};\n\n"
           "const gui::Vec2 kIconPoints[] = {\n"
        << (point_count ? points_out.str() : "    {},\n")
        << "};\n\n"
           "const IconOpRange kIconRanges[ICON_NONE] = {\n"
        << ranges_out.str() << "};\n\n}  // namespace ondrel::ecomp\n";
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
