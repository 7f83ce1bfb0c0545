// Every makeup overlay of our pack lands on its own part of the face. The parts are placed as
// "Scene4.csb" places them under "face", and the face's regions are read from the pack's own eye
// and lip pictures, so a picture drawn a few pixels off shows as paint in the wrong region.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ArtContract.h"
#include "PackLint.h"

namespace {

using mivo::lint::LNode;
using mivo::lint::Picture;

// Pixels with at least this alpha count as paint (the antialiased fringe of a stroke does not).
constexpr int kPaint = 64;

// A picture of one part placed in the face node's space: (ox, oy) is its top-left corner there,
// y counted downward from the face's top edge.
struct Placed {
    std::string name;
    Picture pic;
    int ox = 0, oy = 0;
    int alpha(int x, int y) const {  // face-space lookups
        x -= ox, y -= oy;
        if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) return 0;
        return pic.rgba[(static_cast<size_t>(y) * pic.w + x) * 4 + 3];
    }
    const unsigned char* rgb(int x, int y) const { return &pic.rgba[(static_cast<size_t>(y - oy) * pic.w + x - ox) * 4]; }
};

// A yes/no map over the face's space.
struct Mask {
    int w = 0, h = 0;
    std::vector<char> on;
    Mask(int w_, int h_) : w(w_), h(h_), on(static_cast<size_t>(w_) * h_, 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<size_t>(y) * w + x]; }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) on[static_cast<size_t>(y) * w + x] = 1;
    }
    // Pixels whose whole (2r+1)-square lies inside (r > 0), or that lie within r of the mask (r < 0).
    Mask grown(int r) const {
        Mask m(w, h);
        const int k = std::abs(r);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool all = true, any = false;
                for (int dy = -k; dy <= k; ++dy)
                    for (int dx = -k; dx <= k; ++dx) {
                        const bool v = at(x + dx, y + dy);
                        all = all && v, any = any || v;
                    }
                if (r < 0 ? any : all) m.set(x, y);
            }
        return m;
    }
};

// Chessboard distance from every pixel to the nearest pixel of `from`.
std::vector<int> distanceTo(const Mask& from) {
    std::vector<int> d(from.on.size(), INT_MAX);
    std::deque<std::pair<int, int>> queue;
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x)
            if (from.at(x, y)) d[static_cast<size_t>(y) * from.w + x] = 0, queue.emplace_back(x, y);
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        const int next = d[static_cast<size_t>(y) * from.w + x] + 1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= from.w || ny >= from.h) continue;
                int& o = d[static_cast<size_t>(ny) * from.w + nx];
                if (o > next) o = next, queue.emplace_back(nx, ny);
            }
    }
    return d;
}

class OverlayRegions : public testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> problems;
        std::optional<mivo::lint::Layout> layout = pack_.layout("Scene4.csb", problems);
        ASSERT_TRUE(layout) << testing::PrintToString(problems);
        const LNode* face = mivo::lint::findPath(layout->root, "face");
        ASSERT_TRUE(face && face->size);
        faceW_ = static_cast<int>(std::lround(face->size->first));
        faceH_ = static_cast<int>(std::lround(face->size->second));
        for (const LNode& part : face->children) parts_.push_back(part);

        std::optional<Placed> eye = place("eye", partPicture("eye"));
        std::optional<Placed> lips = place("mouth", partPicture("mouth"));
        ASSERT_TRUE(eye && lips);
        // The eye's whites and irises: its opaque pixels that are not the dark ink of its outline,
        // lid line and pupil, less their antialiased rim.
        Mask eyeAny(faceW_, faceH_), whites(faceW_, faceH_), lipMask(faceW_, faceH_);
        for (int y = 0; y < faceH_; ++y)
            for (int x = 0; x < faceW_; ++x) {
                const int a = eye->alpha(x, y);
                if (a > 0) eyeAny.set(x, y);
                if (a == 255) {
                    const unsigned char* c = eye->rgb(x, y);
                    if (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2] >= 80) whites.set(x, y);
                }
                if (lips->alpha(x, y) > 0) lipMask.set(x, y);
            }
        eye_ = eyeAny;
        eyeInner_ = whites.grown(1);
        lips_ = lipMask.grown(-2);
        nearEye_ = distanceTo(eyeAny);
        // The lid line: the topmost eye pixel of every column.
        top_.assign(faceW_, -1);
        Mask upper(faceW_, faceH_);
        for (int x = 0; x < faceW_; ++x)
            for (int y = 0; y < faceH_ && top_[x] < 0; ++y)
                if (eyeAny.at(x, y)) top_[x] = y, upper.set(x, y);
        nearLid_ = distanceTo(upper);
        // Each eye's span and corners, from its whites; its top and bottom from all its pixels.
        for (int s = 0; s < 2; ++s) {
            int first = -1, last = -1;
            for (int x = s ? faceW_ / 2 : 0; x < (s ? faceW_ : faceW_ / 2); ++x)
                for (int y = 0; y < faceH_; ++y)
                    if (eyeInner_.at(x, y)) {
                        last = x, first = first < 0 ? x : first;
                        break;
                    }
            ASSERT_GE(first, 0) << "no eye on the " << (s ? "right" : "left");
            span_[s][0] = first, span_[s][1] = last;
            auto middle = [&](int x) {
                int lo = -1, hi = -1;
                for (int y = 0; y < faceH_; ++y)
                    if (eyeInner_.at(x, y)) hi = y, lo = lo < 0 ? y : lo;
                return (lo + hi) / 2;
            };
            outerY_[s] = middle(s ? last : first);
            innerY_[s] = middle(s ? first : last);
            eyeTop_[s] = faceH_, eyeBottom_[s] = -1;
            for (int y = 0; y < faceH_; ++y)
                for (int x = s ? faceW_ / 2 : 0; x < (s ? faceW_ : faceW_ / 2); ++x)
                    if (eyeAny.at(x, y)) eyeTop_[s] = std::min(eyeTop_[s], y), eyeBottom_[s] = std::max(eyeBottom_[s], y);
        }
    }

    // The picture a part shows, as its layout names it.
    std::string partPicture(const std::string& part) const {
        for (const LNode& n : parts_)
            if (n.name == part) return n.picture;
        return "";
    }
    std::optional<Placed> place(const std::string& part, const std::string& picture) const {
        for (const LNode& n : parts_) {
            if (n.name != part) continue;
            std::optional<Picture> pic = mivo::lint::loadPicture(pack_.resolve(picture));
            if (!pic) return std::nullopt;
            const auto anchor = n.anchor.value_or(std::make_pair(0.5, 0.5));
            Placed p{picture, *pic};
            p.ox = static_cast<int>(std::lround(n.pos[0] - anchor.first * pic->w));
            p.oy = static_cast<int>(std::lround(faceH_ - (n.pos[1] + (1 - anchor.second) * pic->h)));
            return p;
        }
        return std::nullopt;
    }
    // Whether a part is drawn over the eyes (a later sibling of "eye" at the same z or above).
    bool overEyes(const std::string& part) const {
        int eyeAt = -1, partAt = -1, eyeZ = 0, partZ = 0;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (parts_[i].name == "eye") eyeAt = static_cast<int>(i), eyeZ = parts_[i].z;
            if (parts_[i].name == part) partAt = static_cast<int>(i), partZ = parts_[i].z;
        }
        return partZ > eyeZ || (partZ == eyeZ && partAt > eyeAt);
    }
    int side(int x) const { return x < faceW_ / 2 ? 0 : 1; }
    bool inSpan(int x) const { return x >= span_[side(x)][0] && x <= span_[side(x)][1]; }
    // How far a column lies beyond its eye's outer (inner) corner; 0 on the eye or the other side.
    int beyondOuter(int x) const { return side(x) ? std::max(0, x - span_[1][1]) : std::max(0, span_[0][0] - x); }
    int beyondInner(int x) const { return side(x) ? std::max(0, span_[1][0] - x) : std::max(0, x - span_[0][1]); }
    // The line through the eye's corners at column x (held level beyond them).
    double cornerLine(int x) const {
        const int s = side(x);
        const int ix = s ? span_[1][0] : span_[0][1], ox = s ? span_[1][1] : span_[0][0];
        const double t = std::clamp(static_cast<double>(x - ix) / (ox - ix), 0.0, 1.0);
        return innerY_[s] + t * (outerY_[s] - innerY_[s]);
    }
    int nearLid(int x, int y) const { return nearLid_[static_cast<size_t>(y) * faceW_ + x]; }
    int nearEye(int x, int y) const { return nearEye_[static_cast<size_t>(y) * faceW_ + x]; }

    const mivo::lint::Pack pack_{MIVO_TEST_ASSETS};
    int faceW_ = 0, faceH_ = 0;
    std::vector<LNode> parts_;
    Mask eye_{0, 0}, eyeInner_{0, 0}, lips_{0, 0};
    std::vector<int> nearEye_, nearLid_, top_;
    int span_[2][2] = {}, outerY_[2] = {}, innerY_[2] = {}, eyeTop_[2] = {}, eyeBottom_[2] = {};
};

// Where each painted part may put paint, in the face's space (y down).
TEST_F(OverlayRegions, EveryMakeupOverlayLandsOnItsOwnPartOfTheFace) {
    struct Rule {
        const char* part;
        const char* where;
        std::function<bool(int, int)> allowed;
    };
    // The shadows lie under the eyes, which hide what they paint on the eye itself.
    auto aboveTheLid = [&](int x, int y) {
        return eye_.at(x, y) || (y <= cornerLine(x) + 8 && nearLid(x, y) <= 60);
    };
    const std::vector<Rule> rules = {
        {"jiemaotouming", "outside the eye, curving out from its lids",
         [&](int x, int y) { return !eyeInner_.at(x, y) && nearEye(x, y) <= 60; }},
        {"yanxian", "on the upper lid line, with a wing out from the outer corner",
         [&](int x, int y) {
             if (eyeInner_.at(x, y)) return false;
             if (inSpan(x) || beyondInner(x) > 0) return beyondInner(x) <= 10 && nearLid(x, y) <= 10;
             return beyondOuter(x) <= 40 && y <= outerY_[side(x)] + 6 && nearLid(x, y) <= 40;
         }},
        {"yanyingtouming", "above the lid", aboveTheLid},
        {"yanying", "above the lid", aboveTheLid},
        {"meimao", "above the eyes", [&](int x, int y) { return y < eyeTop_[side(x)] - 4; }},
        {"saihong", "on the cheeks, below the eyes and beside the lips",
         [&](int x, int y) { return y > eyeBottom_[side(x)] + 4 && !lips_.at(x, y); }},
        {"mouth", "on the lips", [&](int x, int y) { return lips_.at(x, y); }},
    };

    std::map<std::string, std::vector<std::string>> pictures;  // part -> its init and draw pictures
    for (const mivo::art::PaintRow& row : mivo::art::paintRows()) {
        if (row.layout != "Scene4.csb") continue;
        std::vector<std::string>& list = pictures[row.sprite.substr(row.sprite.find('/') + 1)];
        list.push_back(row.init);
        for (const std::string& d : row.draws)
            if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
    }
    ASSERT_EQ(pictures.size(), rules.size());
    size_t checked = 0;
    for (const Rule& rule : rules) {
        ASSERT_TRUE(pictures.count(rule.part)) << rule.part;
        const bool over = overEyes(rule.part);
        for (const std::string& name : pictures[rule.part]) {
            std::optional<Placed> p = place(rule.part, name);
            ASSERT_TRUE(p) << name;
            int wrong = 0, onEye = 0, painted = 0, fx = 0, fy = 0;
            for (int y = 0; y < p->pic.h; ++y)
                for (int x = 0; x < p->pic.w; ++x) {
                    const int X = x + p->ox, Y = y + p->oy;
                    if (p->alpha(X, Y) < kPaint) continue;
                    ++painted;
                    const bool inside = X >= 0 && Y >= 0 && X < faceW_ && Y < faceH_;
                    if (over && eyeInner_.at(X, Y)) ++onEye;
                    if (!inside || !rule.allowed(X, Y)) {
                        if (!wrong) fx = X, fy = Y;
                        ++wrong;
                    }
                }
            ++checked;
            // The eye whites and irises take only the eye colours.
            EXPECT_EQ(onEye, 0) << name << " (" << rule.part << ") paints " << onEye << " pixels over the eye's white and iris";
            EXPECT_EQ(wrong, 0) << name << " (" << rule.part << ", " << rule.where << "): " << wrong << " of " << painted
                                << " painted pixels lie elsewhere, the first at (" << fx << ", " << fy
                                << ") of the face";
        }
    }
    EXPECT_GT(checked, 80u);
}

}  // namespace
