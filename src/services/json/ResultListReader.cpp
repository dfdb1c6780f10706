#include "services/json/ResultListReader.h"

#include <string>
#include <vector>

namespace services::json {

namespace {

// Follows the reply's outer levels by key and builds a value only inside one element of
// result.list at a time.
class TListSax
{
public:
    explicit TListSax(const std::function<void(const TJsonValue &)> &element)
        : m_element(element)
    {}

    bool null() { return Scalar(TJsonValue(nullptr)); }
    bool boolean(bool value) { return Scalar(TJsonValue(value)); }
    bool number_integer(TJsonValue::number_integer_t value) { return Scalar(TJsonValue(value)); }
    bool number_unsigned(TJsonValue::number_unsigned_t value) { return Scalar(TJsonValue(value)); }
    bool number_float(TJsonValue::number_float_t value, const std::string &)
    {
        return Scalar(TJsonValue(value));
    }
    bool string(std::string &value) { return Scalar(TJsonValue(std::move(value))); }
    bool binary(TJsonValue::binary_t &) { return Scalar(TJsonValue(nullptr)); }

    bool start_object(std::size_t) { return Open(TJsonValue::object(), false); }
    bool start_array(std::size_t) { return Open(TJsonValue::array(), true); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string &key)
    {
        if (Capturing())
            m_key = std::move(key);
        else
            m_outer.back().Key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &)
    {
        return false;
    }

private:
    struct TLevel
    {
        bool IsArray = false;
        std::string Key; //!< the last key read at this level of an object
    };

    bool Capturing() const { return !m_building.empty(); }

    // The outer levels are root object, "result" object, "list" array.
    bool AtListLevel() const
    {
        return m_outer.size() == 3 && m_outer[2].IsArray && !m_outer[0].IsArray && m_outer[0].Key == "result"
               && !m_outer[1].IsArray && m_outer[1].Key == "list";
    }

    TJsonValue *Place(TJsonValue value)
    {
        if (m_building.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        TJsonValue &top = *m_building.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        TJsonValue &slot = top[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool Scalar(TJsonValue value)
    {
        if (Capturing())
            Place(std::move(value));
        else if (AtListLevel())
            m_element(value);
        return true;
    }

    bool Open(TJsonValue value, bool isArray)
    {
        if (Capturing() || AtListLevel()) {
            m_building.push_back(Place(std::move(value)));
            return true;
        }
        m_outer.push_back(TLevel{isArray, {}});
        return true;
    }

    bool Close()
    {
        if (Capturing()) {
            m_building.pop_back();
            if (m_building.empty()) {
                m_element(m_root);
                m_root = TJsonValue();
            }
            return true;
        }
        m_outer.pop_back();
        return true;
    }

    const std::function<void(const TJsonValue &)> &m_element;
    std::vector<TLevel> m_outer;
    std::vector<TJsonValue *> m_building;
    TJsonValue m_root;
    std::string m_key;
};

} // namespace

bool ReadResultListElements(std::string_view text, const std::function<void(const TJsonValue &)> &element)
{
    std::string mended;
    if (!IsValidUtf8(text)) {
        mended = Utf8ToWideText(text);
        text = mended;
    }
    TListSax sax(element);
    return TJsonValue::sax_parse(text.begin(), text.end(), &sax, TJsonValue::input_format_t::json, false);
}

} // namespace services::json
