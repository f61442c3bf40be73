// Renders the main window offscreen with a week of events loaded (fetched through the real
// widget client from a local stand-in) and saves it as a PNG. Argument: the output path.
#include "orrery/clock.hpp"
#include "window_fixture.hpp"

#include <QPixmap>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace tidewell::test;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    orrery::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test("demo-key");
    under_test.service.set_widget_page(widget_page({
        {"Monday, Mar 09", "01:30", "Australia", "AUD", "Westpac Consumer Confidence", "-0.8%", "",
         "1.2%"},
        {"", "09:00", "Euro Zone", "EUR", "Sentix Investor Confidence", "-12.9", "-13.5", "-12.4"},
        {"", "23:50", "Japan", "JPY", "GDP Growth Rate QoQ Final", "0.1%", "0.2%", "0.7%"},
        {"Tuesday, Mar 10", "07:00", "Germany", "EUR", "Industrial Production MoM", "1.0%", "0.5%",
         "-1.5%"},
        {"", "10:00", "United States", "USD", "NFIB Business Optimism Index", "102.7", "100.9",
         "100.7"},
        {"", "13:30", "United States", "USD", "Redbook YoY", "5.3%", "", "5.9%"},
        {"Wednesday, Mar 11", "12:30", "United States", "USD", "Core Inflation Rate YoY", "",
         "3.1%", "3.3%"},
        {"", "12:30", "United States", "USD", "Inflation Rate YoY", "", "2.9%", "3.0%"},
        {"", "14:30", "United States", "USD", "EIA Crude Oil Stocks Change", "", "2.1M", "-1.4M"},
        {"Thursday, Mar 12", "07:00", "United Kingdom", "GBP", "GDP MoM", "", "0.1%", "-0.1%"},
        {"", "12:15", "Euro Zone", "EUR", "ECB Interest Rate Decision", "", "2.65%", "2.90%"},
        {"", "12:30", "Canada", "CAD", "Building Permits MoM", "", "-1.3%", "11.0%"},
        {"Friday, Mar 13", "07:00", "Germany", "EUR", "Inflation Rate YoY Final", "", "2.3%",
         "2.3%"},
        {"", "14:00", "United States", "USD", "Michigan Consumer Sentiment Prel", "", "63.1",
         "64.7"},
    }));
    auto& window = *under_test.window;
    window._timeframe.set("This week");
    under_test.fetch_and_wait();
    window.show();
    QTest::qWait(200);
    const QPixmap picture = window.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
