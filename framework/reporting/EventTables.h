#pragma once
#include <map>
#include <string>
#include <vector>

class cXmlNode;

// The analytics event tables, as two XML documents describe them. Below the
// top element every child is an event, every child of an event a parameter,
// every child of a parameter one listed value (element names play no part):
//
//   <events>
//     <event id="1000008" name="played @N@ minutes" timed="false">
//       <param name="minutes" value_type="listed" optional="false">
//         <value id="1000040" val="5"/>
//
// A listed value's "id" is a token (1000039 when missing) that reports its
// event with that value. The first event of an id and the first token of a
// number count; an event or parameter without a name is left out (its
// tokens stay).

enum class eParamValueType { kGeneric = 0, kListed = 1, kTimedSingle = 2, kTimedSequence = 3 };

// "generic", "timed_single", "timed_sequence"; every other text is Listed.
eParamValueType ParamValueTypeFromName(const std::string& name);

struct sParamDescription {
    std::string name;
    bool optional = false;
    eParamValueType type = eParamValueType::kListed;
    std::vector<std::string> values;

    bool IsTimed() const { return type == eParamValueType::kTimedSingle || type == eParamValueType::kTimedSequence; }
    bool operator==(const sParamDescription&) const = default;
};

struct sEventDescription {
    bool timed = false;
    std::string name;
    std::vector<sParamDescription> params;

    bool operator==(const sEventDescription&) const = default;
};

struct sTokenTarget {
    int eventId = 0;
    int valueIndex = 0;

    bool operator==(const sTokenTarget&) const = default;
};

struct sEventTables {
    static constexpr int kTokenWithoutId = 1000039;

    std::map<int, sEventDescription> events;
    std::map<int, sTokenTarget> tokens;
};

// Adds the events and tokens below top (a document's top element).
void ReadEventTable(const cXmlNode& top, sEventTables& tables);
