// The URL that asks the desktop to open a folder names exactly that folder.

#include <QByteArray>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>

#include "ui/local_file_url.h"

namespace vardelo {
namespace {

// Each parameter is a path as raw bytes, not necessarily valid UTF-8, and the test requires the
// URL to carry exactly those bytes back.
class LocalFileUrl : public testing::TestWithParam<std::string> {};

TEST_P(LocalFileUrl, DecodesBackToTheExactBytesOfThePath) {
    const std::string& path = GetParam();
    const QUrl url = local_file_url(path);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), QStringLiteral("file"));
    EXPECT_TRUE(url.host().isEmpty());
    EXPECT_FALSE(url.hasQuery()) << "a '?' in the name became a query";
    EXPECT_FALSE(url.hasFragment()) << "a '#' in the name became a fragment";
    const QByteArray encoded = url.toEncoded();
    ASSERT_TRUE(encoded.startsWith("file:///")) << encoded.toStdString();
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded.mid(7));
    EXPECT_EQ(std::string(decoded.constData(), static_cast<std::size_t>(decoded.size())), path)
        << "the opener would get " << encoded.toStdString();
}

// The names cover a plain path, a space, a UTF-8 name, names that are not UTF-8, the reserved
// characters % # ? ;, an already escaped-looking "%41%2F" that must stay literal, and the root
// "/". The Latin-2 literal is split into two strings because a hex escape swallows every following
// hex digit, so "\xF3d" would be one out-of-range escape.
INSTANTIATE_TEST_SUITE_P(
    Names, LocalFileUrl,
    testing::Values(std::string("/home/ala/Pulpit/zdjecia_000"), std::string("/tmp/with space/images_001"),
                    std::string("/tmp/z\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87/zdjecia_000"),
                    std::string("/tmp/latin2 \xB3\xF3" "d\xBF/zdjecia_000"), std::string("/tmp/\xFF\xFE/x"),
                    std::string("/tmp/50%/a#b?c;d/zdjecia_000"), std::string("/tmp/%41%2F/x"), std::string("/")));

}  // namespace
}  // namespace vardelo
