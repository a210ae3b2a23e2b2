/*
 * Writes custom fields and attachments as JSON arrays and reads them back. formatItems and
 * parseItems do the work common to both, and each kind of item supplies a lambda for one object.
 * On reading, the whole text is parsed into generic objects first; the lambda then takes the known
 * members out of each object, and whatever is left is an unknown member. Texts that served only as
 * a step on the way are wiped.
 */
#include <kh_csv/ExtrasCsv.h>

#include <kh_csv/Base64.h>
#include <kh_csv/ExtrasCheck.h>

#include "Json.h"

namespace KhCsv {

namespace {

using detail::JsonObject;
using detail::JsonValue;

// The parsed values held secrets: wiped before they are freed.
struct WipedObjects {
    std::vector<JsonObject> objects;
    // Runs on each way out of parseItems, so it also covers objects left unread after an error.
    // Only texts need it; the other values are true or false.
    ~WipedObjects()
    {
        for (auto& object : objects) {
            for (auto& [key, value] : object) {
                if (auto* text = std::get_if<std::string>(&value))
                    wipe(*text);
            }
        }
    }
};

// Takes the member out of the object (so that members left over are unknown ones).
template <typename T>
bool takeMember(JsonObject& object, std::string_view key, T& out, bool required, std::string& error)
{
    // Erasing invalidates the iterator, which does no harm here because the function returns at
    // once.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member->first != key)
            continue;
        if (auto* value = std::get_if<T>(&member->second)) {
            out = std::move(*value);
            object.erase(member);
            return true;
        }
        error = "the member \"" + std::string(key) + "\" is of the wrong type";
        return false;
    }
    // A missing optional member is no error: out keeps the value it had, which is the default of
    // the new item.
    if (required)
        error = "an item has no member \"" + std::string(key) + "\"";
    return !required;
}

// Means something only after takeMember has been called for each known key.
bool noOtherMembers(const JsonObject& object, std::string& error)
{
    if (object.empty())
        return true;
    error = "unknown member \"" + object.front().first + "\"";
    return false;
}

// The items as a JSON array of objects, each written by appendObject; the empty text for none.
template <typename Item, typename Append>
std::string formatItems(const std::vector<Item>& items, Append appendObject)
{
    if (items.empty())
        return {};
    std::string text = "[";
    for (const Item& item : items) {
        // A length of 1 means that only the '[' is there, so the first item gets no comma before
        // it.
        if (text.size() > 1)
            text += ',';
        appendObject(text, item);
    }
    text += ']';
    return text;
}

// The items of a JSON array of objects, each read by readObject, which takes its members out
// of the object and answers false with the reason in error; the empty text holds none.
template <typename Item, typename Read>
bool parseItems(std::string_view text, std::vector<Item>& items, std::string& error, Read readObject)
{
    // Cleared even when the text is then refused. On a false result items holds those read before
    // the faulty one.
    items.clear();
    if (text.empty())
        return true;
    WipedObjects parsed;
    if (!detail::parseObjectArray(text, parsed.objects, error))
        return false;
    for (auto& object : parsed.objects) {
        Item item;
        if (!readObject(object, item))
            return false;
        items.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::string formatCustomFields(const std::vector<QX_KH::CustomField>& fields)
{
    return formatItems(fields, [](std::string& text, const QX_KH::CustomField& field) {
        text += "{\"name\":";
        detail::appendJsonString(text, field.Name);
        text += ",\"value\":";
        detail::appendJsonString(text, field.Value);
        text += field.Protected ? ",\"protected\":true}" : ",\"protected\":false}";
    });
}

bool parseCustomFields(std::string_view text, std::vector<QX_KH::CustomField>& fields, std::string& error)
{
    return parseItems(text, fields, error, [&](JsonObject& object, QX_KH::CustomField& field) {
        if (!takeMember(object, "name", field.Name, true, error) ||
            !takeMember(object, "value", field.Value, false, error) ||
            !takeMember(object, "protected", field.Protected, false, error) || !noOtherMembers(object, error)) {
            // The item is dropped on failure, and its value may already have been moved out of the
            // parsed object, where WipedObjects no longer reaches it.
            wipe(field.Value);
            return false;
        }
        return true;
    });
}

std::string formatAttachments(const std::vector<QX_KH::Attachment>& attachments)
{
    return formatItems(attachments, [](std::string& text, const QX_KH::Attachment& attachment) {
        text += "{\"name\":";
        detail::appendJsonString(text, attachment.Name);
        std::string encoded = base64Encode(attachment.Data);
        text += ",\"data\":\"";
        // Appended without appendJsonString because the Base64 alphabet and '=' hold no character
        // that JSON has to escape.
        text += encoded;
        text += "\"}";
        wipe(encoded);
    });
}

bool parseAttachments(std::string_view text, std::vector<QX_KH::Attachment>& attachments, std::string& error)
{
    return parseItems(text, attachments, error, [&](JsonObject& object, QX_KH::Attachment& attachment) {
        std::string data;
        if (!takeMember(object, "name", attachment.Name, true, error) ||
            !takeMember(object, "data", data, true, error) || !noOtherMembers(object, error))
            return false;
        auto bytes = base64Decode(data);
        // The decoded bytes are a string of their own, so the encoded text can be wiped before the
        // result is looked at, on success and failure alike.
        wipe(data);
        // Empty data is valid Base64 and gives an attachment of no bytes; only a refused text ends
        // here.
        if (!bytes) {
            error = "the data of the attachment '" + attachment.Name + "' is no Base64";
            return false;
        }
        attachment.Data = std::move(*bytes);
        return true;
    });
}

}  // namespace KhCsv
