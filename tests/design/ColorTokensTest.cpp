// SPDX-License-Identifier: GPL-3.0-or-later
#include "TToken.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

using TokenGetter = std::function<const TToken &()>;
// Test columns keep their values in QVariants, so each type of our own that a column holds is
// declared as a metatype first.
Q_DECLARE_METATYPE(TokenGetter)
Q_DECLARE_METATYPE(OKLCH)
Q_DECLARE_METATYPE(ColorScheme)

namespace {

// The tables give each channel at the nearest of 256 levels; a few channels sit within a
// hundredth of a level of a half-level boundary, so one level either way is allowed.
bool withinOneLevel(const SRGB &actual, const QColor &expected, QString *why)
{
    // The actual channels run from 0 to 1 and are scaled to levels unrounded below, so the limit
    // applies to the exact distance: 27.4 against 26 is 1.4 levels off and fails.
    const double channels[] = {actual.red, actual.green, actual.blue};
    const int wanted[] = {expected.red(), expected.green(), expected.blue()};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(channels[i] * 255.0 - wanted[i]) > 1.0) {
            *why = QStringLiteral("channel %1 is %2, expected %3").arg(i).arg(channels[i] * 255.0).arg(wanted[i]);
            // Stops at the first channel that is off. When the colours match, the caller's string
            // is left as it was.
            return false;
        }
    }
    return true;
}

// WCAG's contrast ratio of two opaque sRGB colours: (lighter + 0.05) / (darker + 0.05) of
// their relative luminances.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // The luminance weights apply to linear light, so the sRGB encoding is undone first: a
        // straight line near black, a power curve above it.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // Taking the larger value as the lighter makes the order of the arguments irrelevant. The
    // result runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// Checks the colour tokens from their OKLCH definitions to the colours that are drawn. Each
// token's sRGB values are compared with a table of hex colours, then the step between is tested
// alone: gamutChroma() lowers the chroma until the colour fits, and srgb() clamps and encodes the
// result. The remaining tests cover the choice by scheme, the named hues and the contrast of
// colours against the surfaces. Tables hold getters, not tokens, so a token is fetched when its
// row runs.
class ColorTokensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokensMatchTheirSRGBTable_data();
    void tokensMatchTheirSRGBTable();
    void gamutLoop_data();
    void gamutLoop();
    void marginAdmitsChannelsThatTheClampThenBounds_data();
    void marginAdmitsChannelsThatTheClampThenBounds();
    void colorPicksTheTripleOfTheScheme();
    void presetsAndConstants();
    void switchTracksStandOut_data();
    void switchTracksStandOut();
};

// Rows come in two groups: the tokens that stand alone, then six tokens for each hue, named after
// the hue and the member, as in "teal.fill".
void ColorTokensTest::tokensMatchTheirSRGBTable_data()
{
    QTest::addColumn<TokenGetter>("token");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");

    // The names built below are temporary byte arrays that last just for the call, which is enough
    // because newRow keeps its own copy of the name.
    auto row = [](const char *name, TokenGetter getter, const char *light, const char *dark) {
        QTest::newRow(name) << getter << QString::fromLatin1(light) << QString::fromLatin1(dark);
    };
    row("surface", &TToken::surface, "#FFFFFF", "#12181E");
    row("surfaceRaised", &TToken::surfaceRaised, "#F2F5F9", "#1B2129");
    row("border", &TToken::border, "#DCE2E9", "#2A313A");
    row("controlOff", &TToken::controlOff, "#868D95", "#676F7A");
    row("textPrimary", &TToken::textPrimary, "#131B26", "#F0F4F9");
    row("textSecondary", &TToken::textSecondary, "#3B495B", "#B5BFCB");
    row("textTertiary", &TToken::textTertiary, "#505F71", "#94A0AE");
    row("positive", &TToken::positive, "#026A2E", "#6FD087");
    row("caution", &TToken::caution, "#774F02", "#EBA941");
    row("critical", &TToken::critical, "#A21A1B", "#FF968A");

    // Fill, highlight and onFill have one value because they are expected to be the same in light
    // and dark. The other members have one for each.
    struct HueRow {
        const char *name;
        const THue &(*hue)();
        const char *fill, *highlight, *onFill;
        const char *textLight, *textDark, *topLight, *topDark, *bottomLight, *bottomDark;
    };
    const HueRow hues[] = {
        {"blue", &THue::blue, "#0172DC", "#0A84FF", "#FFFFFF", "#0056AA", "#86BAFE", "#D9EAFF", "#05264C", "#F7FAFE", "#060C13"},
        {"violet", &THue::violet, "#7D51D2", "#9D74F8", "#FFFFFF", "#623BAB", "#BDA7FE", "#E9E4FE", "#2A1C49", "#FAF9FE", "#0C0913"},
        {"magenta", &THue::magenta, "#B636A2", "#DC5BC5", "#FFFFFF", "#8D247D", "#EE94DB", "#FEDCF5", "#3D1436", "#FDF9FC", "#10080E"},
        {"teal", &THue::teal, "#25C2C2", "#4DDCDC", "#031A1A", "#026565", "#0CD1D1", "#C2F3F2", "#002D2D", "#F6FBFB", "#020E0E"},
        {"amber", &THue::amber, "#F5AE39", "#FFCA80", "#1E1406", "#774F02", "#EBA941", "#FCE4C4", "#372100", "#FDFAF6", "#100A03"},
        {"graphite", &THue::graphite, "#364E6D", "#5476A3", "#FFFFFF", "#0056AA", "#86BAFE", "#E4E8EE", "#22272E", "#F7FAFE", "#060C13"},
    };
    for (const HueRow &h : hues) {
        // Turns a pointer to a member into a getter. The row is captured by value because the
        // table is gone when the test runs. The return type is written out because a deduced one
        // would be a copy, and the reference handed on would then point at a temporary.
        auto member = [h](const TToken THue::*token) { return TokenGetter([h, token]() -> const TToken & { return h.hue().*token; }); };
        const QByteArray prefix = QByteArray(h.name) + '.';
        row(prefix + "fill", member(&THue::fill), h.fill, h.fill);
        row(prefix + "highlight", member(&THue::highlight), h.highlight, h.highlight);
        row(prefix + "onFill", member(&THue::onFill), h.onFill, h.onFill);
        row(prefix + "text", member(&THue::text), h.textLight, h.textDark);
        row(prefix + "sceneTop", member(&THue::sceneTop), h.topLight, h.topDark);
        row(prefix + "sceneBottom", member(&THue::sceneBottom), h.bottomLight, h.bottomDark);
    }
}

void ColorTokensTest::tokensMatchTheirSRGBTable()
{
    QFETCH(TokenGetter, token);
    QFETCH(QString, light);
    QFETCH(QString, dark);

    QString why;
    // Both schemes are checked in one row, and the message says which of them failed and in which
    // channel.
    QVERIFY2(withinOneLevel(token().lightRGB, QColor(light), &why), qPrintable(QStringLiteral("light: ") + why));
    QVERIFY2(withinOneLevel(token().darkRGB, QColor(dark), &why), qPrintable(QStringLiteral("dark: ") + why));
}

// Each row gives a colour and the chroma at which it fits. Most take the colour from a live token,
// so changing that token's definition may change the number expected here.
void ColorTokensTest::gamutLoop_data()
{
    QTest::addColumn<OKLCH>("colour");
    QTest::addColumn<double>("finalChroma");

    QTest::newRow("chroma 0 skips the loop") << OKLCH{1.0, 0, 255} << 0.0;
    QTest::newRow("positive light: 22 steps") << TToken::positive().light << 0.126;
    QTest::newRow("caution light: 37 steps") << TToken::caution().light << 0.096;
    QTest::newRow("critical dark: 6 steps") << TToken::critical().dark << 0.128;
    QTest::newRow("blue fill: 3 steps") << THue::blue().fill.light << 0.184;
    QTest::newRow("amber highlight: 20 steps") << THue::amber().highlight.light << 0.11;
    // A colour that fits as it is keeps its chroma untouched.
    QTest::newRow("blue highlight already inside") << THue::blue().highlight.light << 0.205;
    // Lightness above 1 leaves the gamut even without chroma: the loop runs out and ends at 0.
    QTest::newRow("chroma runs out") << OKLCH{1.2, 0.01, 40} << 0.0;
    QTest::newRow("negative chroma counts as 0") << OKLCH{0.5, -0.1, 120} << 0.0;
}

void ColorTokensTest::gamutLoop()
{
    QFETCH(OKLCH, colour);
    QFETCH(double, finalChroma);

    // The chroma comes out of repeated floating-point steps, so it is compared within a tiny
    // tolerance and not for equality.
    QVERIFY2(std::abs(colour.gamutChroma() - finalChroma) < 1e-9,
             qPrintable(QString::number(colour.gamutChroma(), 'g', 12)));
    // Lightness and hue never change: the result is exactly the conversion at the final chroma,
    // clamped and encoded.
    const SRGB mapped = colour.srgb();
    // The reference starts at the chroma where the loop should end. If the loop had altered
    // lightness or hue on the way, the channels would differ.
    const SRGB reference = OKLCH{colour.lightness, finalChroma, colour.hue}.srgb();
    const double got[] = {mapped.red, mapped.green, mapped.blue};
    const double want[] = {reference.red, reference.green, reference.blue};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(std::abs(got[i] - want[i]) < 1e-9);
        // The bounds have no tolerance: after the clamp a channel may not be outside 0 to 1 by
        // even a rounding error.
        QVERIFY(got[i] >= 0.0);
        QVERIFY(got[i] <= 1.0);
    }
}

// The channel column is an index, 0 for red, 1 for green and 2 for blue. The encoded column is the
// bound that this channel must end on.
void ColorTokensTest::marginAdmitsChannelsThatTheClampThenBounds_data()
{
    QTest::addColumn<OKLCH>("colour");
    QTest::addColumn<double>("keptChroma");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("encoded");

    // Each keeps a chroma whose linear channel lies just outside 0 … 1 but inside the margin.
    QTest::newRow("green just below 0") << OKLCH{0.2, 0.2, 0} << 0.084 << 1 << 0.0;
    QTest::newRow("red just above 1") << OKLCH{0.9, 0.2, 45} << 0.056 << 0 << 1.0;
}

void ColorTokensTest::marginAdmitsChannelsThatTheClampThenBounds()
{
    QFETCH(OKLCH, colour);
    QFETCH(double, keptChroma);
    QFETCH(int, channel);
    QFETCH(double, encoded);

    QVERIFY(std::abs(colour.gamutChroma() - keptChroma) < 1e-9);
    // linearSRGB() gives the channels before the clamp, which is the one place where the overshoot
    // can be seen.
    const LinearRGB linear = OKLCH{colour.lightness, colour.gamutChroma(), colour.hue}.linearSRGB();
    const double linearChannels[] = {linear.red, linear.green, linear.blue};
    // Proves that the row tests what it claims: with a channel already inside 0 to 1, the clamp
    // would have nothing to do.
    QVERIFY(linearChannels[channel] < 0.0 || linearChannels[channel] > 1.0);
    // The overshoot must stay within 0.0005 of the range, the margin up to which a chroma is
    // accepted.
    QVERIFY(linearChannels[channel] >= -0.0005 && linearChannels[channel] <= 1.0005);

    const SRGB result = colour.srgb();
    const double encodedChannels[] = {result.red, result.green, result.blue};
    // For doubles QCOMPARE allows a relative difference, so against 0.0 nothing but an exact zero
    // passes.
    QCOMPARE(encodedChannels[channel], encoded);
}

void ColorTokensTest::colorPicksTheTripleOfTheScheme()
{
    QCOMPARE(TToken::surface().color(ColorScheme::light), QColor(255, 255, 255));
    const TToken &critical = TToken::critical();
    // QColor's own comparison uses 16-bit components. Comparing the names reduces both sides to
    // the 8-bit levels first.
    QCOMPARE(critical.color(ColorScheme::light).name(), QColor(0xA2, 0x1A, 0x1B).name());
    const QColor dark = critical.color(ColorScheme::dark);
    QCOMPARE(dark.alpha(), 255);
    QVERIFY(std::abs(dark.red() - 0xFF) <= 1 && std::abs(dark.green() - 0x96) <= 1 && std::abs(dark.blue() - 0x8A) <= 1);
}

void ColorTokensTest::presetsAndConstants()
{
    QStringList ids;
    for (const THue *hue : THue::all())
        ids << hue->id;
    // The order counts as well as the contents, since the lists are compared entry by entry.
    QCOMPARE(ids, (QStringList{"blue", "violet", "magenta", "teal", "amber", "graphite"}));
    // Pointers are compared: the lookup must return the shared hue object itself, not an equal
    // one.
    QCOMPARE(THue::named(QStringLiteral("teal")), &THue::teal());
    // The lookup is case-sensitive, and an unknown name gives a null pointer, so callers must
    // check the result.
    QCOMPARE(THue::named(QStringLiteral("Teal")), nullptr);

    // The TColor names must follow the tokens in both schemes. Comparing with the token and not
    // with a number lets a token change without touching this test.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QCOMPARE(TColor::tealText().color(scheme), TColor::permissionAccent().color(scheme));
        QCOMPARE(TColor::accentHighlight().color(scheme), THue::blue().highlight.color(scheme));
        QCOMPARE(TColor::accentText().color(scheme), THue::blue().text.color(scheme));
        QCOMPARE(TColor::violetText().color(scheme), THue::violet().text.color(scheme));
        QCOMPARE(TColor::amberText().color(scheme), THue::amber().text.color(scheme));
        QCOMPARE(TColor::surface().color(scheme), TToken::surface().color(scheme));
        QCOMPARE(TColor::caution().color(scheme), TToken::caution().color(scheme));
        QCOMPARE(TColor::textSecondary().color(scheme), TToken::textSecondary().color(scheme));
        QCOMPARE(TColor::textTertiary().color(scheme), TToken::textTertiary().color(scheme));
    }
}

// A switch shows its state by its track: the hue's text colour when on, controlOff when off.
// Each stands 3:1 or more from both surfaces in light and dark (the contrast a control's state
// asks for), so a graphite switch that is on reads as on in dark and an off one stays visible in
// light.
void ColorTokensTest::switchTracksStandOut_data()
{
    QTest::addColumn<TokenGetter>("track");
    QTest::addColumn<TokenGetter>("surface");
    QTest::addColumn<ColorScheme>("scheme");
    std::vector<std::pair<QByteArray, TokenGetter>> tracks{{"off", &TToken::controlOff}};
    // The getter keeps the pointer after this function has returned, so the hues must live as long
    // as the test. With the off track and six hues there are 7 tracks, on 2 surfaces in 2 schemes:
    // 28 rows.
    for (const THue *hue : THue::all())
        tracks.emplace_back("on " + hue->id.toLatin1(), [hue]() -> const TToken & { return hue->text; });
    const std::pair<const char *, TokenGetter> surfaces[] = {{"surface", &TToken::surface}, {"raised", &TToken::surfaceRaised}};
    for (const auto &[trackName, track] : tracks) {
        for (const auto &[surfaceName, surface] : surfaces) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                // The surface and the scheme go into the name, so a failing row reads like "on
                // teal on raised, dark".
                const QByteArray name = trackName + " on " + surfaceName + (scheme == ColorScheme::light ? ", light" : ", dark");
                QTest::newRow(name.constData()) << track << surface << scheme;
            }
        }
    }
}

void ColorTokensTest::switchTracksStandOut()
{
    QFETCH(TokenGetter, track);
    QFETCH(TokenGetter, surface);
    QFETCH(ColorScheme, scheme);
    const double ratio = contrast(track().color(scheme), surface().color(scheme));
    // The message gives the ratio that was reached, which shows how far a changed colour falls
    // short.
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio, 'f', 2)));
}

QTEST_GUILESS_MAIN(ColorTokensTest)
#include "ColorTokensTest.moc"
