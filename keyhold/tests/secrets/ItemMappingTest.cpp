// The Secret Service's item mapping: which custom fields are lookup attributes, what
// account a client's item becomes, which secrets and attribute names the file can take.
#include "secrets/ItemMapping.h"

#include <qx_kh/Dates.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace Keyhold::SecretItems {
namespace {

using KhSecretService::NewItem;
using KhSecretService::SecretValue;

// Copies by length, not up to a terminator, so a NUL byte or invalid UTF-8 reaches the check
// unchanged.
SecretValue secretOf(std::string_view bytes)
{
    SecretValue value;
    value.bytes.assign(bytes.begin(), bytes.end());
    return value;
}

TEST(ItemMapping, OnlyFieldsNamedWithThePrefixAreAttributes)
{
    QX_KH::AccountExtras extras;
    extras.Fields = {{"PIN", "1234", true},
                     {"secret-service:service", "git", false},
                     {"secret-service:", "no name", false},
                     {"Secret-Service:user", "other case", false},
                     {"secret-service:xdg:schema", "org.git.Password", false},
                     {"note secret-service:user", "not at the start", false}};
    // The prefix must stand at the start in exactly this case, with a name after it. Only the
    // first prefix is cut off, so "secret-service:xdg:schema" gives "xdg:schema", colon included.
    EXPECT_EQ(attributesOf(extras), (Attributes{{"service", "git"}, {"xdg:schema", "org.git.Password"}}));

    // New attributes replace the old ones; the user's own fields stay, in their order.
    putAttributes(extras, {{"user", "alice"}});
    std::vector<std::string> names;
    for (const auto &field : extras.Fields)
        names.push_back(field.Name);
    // The two old attributes are gone and the new one is at the end. "secret-service:" has no
    // attribute name, so it counts as the user's own field and survives.
    EXPECT_EQ(names, (std::vector<std::string>{"PIN", "secret-service:", "Secret-Service:user", "note secret-service:user",
                                               "secret-service:user"}));
    EXPECT_EQ(attributesOf(extras), (Attributes{{"user", "alice"}}));
    EXPECT_TRUE(extras.Fields[0].Protected);
    EXPECT_FALSE(extras.Fields.back().Protected);
}

TEST(ItemMapping, AClientsItemBecomesAServicesAccountShownToOtherPrograms)
{
    struct Case {
        const char *name;
        std::string label;
        Attributes attributes;
        std::string accountName;
        std::string what;
    };
    // The service decides What, and the label stands in when there is none: label "Git" with
    // service "git" gives "git". Without a user attribute the account name falls back to the
    // service, then to the name passed to accountFor. That last fallback leaves What empty.
    const Case cases[] = {
        {"secret-tool", "Git", {{"service", "git"}, {"username", "alice"}}, "alice", "git"},
        {"a user without a service", "Mail", {{"user", "anna"}}, "anna", "Mail"},
        {"a blank user is none", "Forum", {{"login", "  "}, {"email", "e@example.org"}}, "e@example.org", "Forum"},
        {"the most telling user first", "Site", {{"email", "e@x"}, {"username", "u"}}, "u", "Site"},
        {"no label: the service names it", "", {{"service", "backup"}}, "backup", "backup"},
        {"nothing to name it by", "", {{"xdg:schema", "org.example"}}, "Stand-in", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NewItem item{c.label, c.attributes, secretOf("s3cret")};
        const QX_KH::Account account = accountFor(item, "Stand-in");
        EXPECT_EQ(account.Type, QX_KH::Accounts::Service);
        EXPECT_EQ(account.Common.Description, c.label);
        EXPECT_EQ(account.Common.Credentials.AccountName, c.accountName);
        EXPECT_EQ(account.Service.What, c.what);
        EXPECT_EQ(account.Common.Credentials.SecretCode, "s3cret");
        EXPECT_TRUE(account.Extras.SecretService);
        // Attributes passed over for the account name are kept too, such as the blank login of the
        // "Forum" case.
        EXPECT_EQ(attributesOf(account.Extras), c.attributes);
        // Its label reads back as it was given, or as the account's name when none was.
        EXPECT_EQ(labelOf(account), c.label.empty() ? c.accountName : c.label);
    }
}

TEST(ItemMapping, SecretsAreTextAndAttributeNamesFitTheFieldNames)
{
    // The NUL case gives its length, 3, because a view made from the bare literal would end after
    // "a". An empty secret is accepted.
    const std::pair<std::string_view, ItemCheck> secrets[] = {
        {"", ItemCheck::Fine},
        {"hunter2", ItemCheck::Fine},
        {"pässwörd ✓ 🔑", ItemCheck::Fine},
        {"\xff\xfe", ItemCheck::SecretNotText},
        {std::string_view("a\0b", 3), ItemCheck::SecretNotText},
        {"\xc0\xaf", ItemCheck::SecretNotText},     // an overlong "/"
        {"\xed\xa0\x80", ItemCheck::SecretNotText},  // a surrogate
        {"ab\xe2\x82", ItemCheck::SecretNotText},    // cut short
    };
    for (const auto &[bytes, verdict] : secrets) {
        // PrintToString escapes the bytes that are not text, so a failing case can still be read
        // in the test's output.
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(checkSecret(secretOf(bytes)), verdict);
    }
    // An attribute is stored under prefix plus name, so the prefix uses up part of the field
    // name's limit. A name of exactly this length still fits, and one character more does not.
    const size_t room = QX_KH::MaxCustomFieldName - AttributePrefix.size();
    EXPECT_EQ(checkAttributes({{std::string(room, 'n'), "v"}}), ItemCheck::Fine);
    // The name that is too long comes after one that fits, so checking only the first attribute
    // would not pass.
    EXPECT_EQ(checkAttributes({{"a", "v"}, {std::string(room + 1, 'n'), "v"}}), ItemCheck::AttributeTooLong);
}

TEST(ItemMapping, DatesAreUnixSeconds)
{
    // A stored date is a fraction of a day: most whole seconds read back a hair under.
    for (const std::time_t seconds : {1'700'000'000, 1'700'000'001, 1'700'000'004, 1'700'000'014, 946'684'799}) {
        SCOPED_TRACE(seconds);
        // The conversion back has to make up for the lost fraction: cutting it off could turn
        // 1'700'000'001 into 1'700'000'000.
        EXPECT_EQ(unixSeconds(QX_KH::toDate(std::chrono::system_clock::from_time_t(seconds))),
                  static_cast<std::uint64_t>(seconds));
    }
    // A missing date and a stored zero both come out as 0.
    EXPECT_EQ(unixSeconds(QX_KH::NoDate), 0u);
    EXPECT_EQ(unixSeconds(0), 0u);
}

} // namespace
} // namespace Keyhold::SecretItems
