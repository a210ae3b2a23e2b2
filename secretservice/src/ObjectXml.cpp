/*
 * Builds the XML an object describes itself with, out of fixed text blocks that each hold one or
 * two D-Bus interfaces. The path kind picks the block of the object's own interface, the common
 * blocks go in front of it, and a whole document adds the header and the child nodes around them.
 * The blocks are plain data and nothing here ties them to the code that answers the calls. A
 * member, signature or access right changed in the method tables or in PropertyAccess must
 * therefore be changed here too.
 */
#include "ObjectXml.h"

namespace KhSecretService {
namespace {

// Goes out for each kind of path, a bare node or an unknown path included. The blocks start with
// their indent and end with a newline, so they can be appended to one another as they are.
const char StandardXml[] = R"xml(  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml_data" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"/>
    <method name="GetMachineId"><arg name="machine_uuid" type="s" direction="out"/></method>
  </interface>
)xml";

// Added only for an object with an interface of its own. The "in" arguments of Get, GetAll and Set
// read together as "ss", "s" and "ssv", the signatures PropertyAccess::methods() lists and the
// router compares with the call.
const char PropertiesXml[] = R"xml(  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)xml";

// The types of a method's "in" arguments, joined in order, are the signature a caller will send:
// "sv" for OpenSession, "aoo" for GetSecrets. An argument added or moved here changes what clients
// built from this text call with.
const char ServiceXml[] = R"xml(  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg name="algorithm" type="s" direction="in"/>
      <arg name="input" type="v" direction="in"/>
      <arg name="output" type="v" direction="out"/>
      <arg name="result" type="o" direction="out"/>
    </method>
    <method name="CreateCollection">
      <arg name="properties" type="a{sv}" direction="in"/>
      <arg name="alias" type="s" direction="in"/>
      <arg name="collection" type="o" direction="out"/>
      <arg name="prompt" type="o" direction="out"/>
    </method>
    <method name="SearchItems">
      <arg name="attributes" type="a{ss}" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/>
      <arg name="locked" type="ao" direction="out"/>
    </method>
    <method name="Unlock">
      <arg name="objects" type="ao" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/>
      <arg name="prompt" type="o" direction="out"/>
    </method>
    <method name="Lock">
      <arg name="objects" type="ao" direction="in"/>
      <arg name="locked" type="ao" direction="out"/>
      <arg name="Prompt" type="o" direction="out"/>
    </method>
    <method name="GetSecrets">
      <arg name="items" type="ao" direction="in"/>
      <arg name="session" type="o" direction="in"/>
      <arg name="secrets" type="a{o(oayays)}" direction="out"/>
    </method>
    <method name="ReadAlias">
      <arg name="name" type="s" direction="in"/>
      <arg name="collection" type="o" direction="out"/>
    </method>
    <method name="SetAlias">
      <arg name="name" type="s" direction="in"/>
      <arg name="collection" type="o" direction="in"/>
    </method>
    <signal name="CollectionCreated"><arg name="collection" type="o"/></signal>
    <signal name="CollectionDeleted"><arg name="collection" type="o"/></signal>
    <signal name="CollectionChanged"><arg name="collection" type="o"/></signal>
    <property name="Collections" type="ao" access="read"/>
  </interface>
)xml";

// Serves alias paths as well as collection paths. Label is "read" here, unlike an item's, because
// PropertyAccess refuses to set it. The raw string needs its xml delimiter: the type "(oayays)"
// puts a closing parenthesis right before a quote, which would end a plain raw string there.
const char CollectionXml[] = R"xml(  <interface name="org.freedesktop.Secret.Collection">
    <method name="Delete"><arg name="prompt" type="o" direction="out"/></method>
    <method name="SearchItems">
      <arg name="attributes" type="a{ss}" direction="in"/>
      <arg name="results" type="ao" direction="out"/>
    </method>
    <method name="CreateItem">
      <arg name="properties" type="a{sv}" direction="in"/>
      <arg name="secret" type="(oayays)" direction="in"/>
      <arg name="replace" type="b" direction="in"/>
      <arg name="item" type="o" direction="out"/>
      <arg name="prompt" type="o" direction="out"/>
    </method>
    <signal name="ItemCreated"><arg name="item" type="o"/></signal>
    <signal name="ItemDeleted"><arg name="item" type="o"/></signal>
    <signal name="ItemChanged"><arg name="item" type="o"/></signal>
    <property name="Items" type="ao" access="read"/>
    <property name="Label" type="s" access="read"/>
    <property name="Locked" type="b" access="read"/>
    <property name="Created" type="t" access="read"/>
    <property name="Modified" type="t" access="read"/>
  </interface>
)xml";

// Label and Attributes are the two "readwrite" properties, the same two that PropertyAccess::set
// passes on to the backend. The others answer PropertyReadOnly.
const char ItemXml[] = R"xml(  <interface name="org.freedesktop.Secret.Item">
    <method name="Delete"><arg name="Prompt" type="o" direction="out"/></method>
    <method name="GetSecret">
      <arg name="session" type="o" direction="in"/>
      <arg name="secret" type="(oayays)" direction="out"/>
    </method>
    <method name="SetSecret"><arg name="secret" type="(oayays)" direction="in"/></method>
    <property name="Locked" type="b" access="read"/>
    <property name="Attributes" type="a{ss}" access="readwrite"/>
    <property name="Label" type="s" access="readwrite"/>
    <property name="Created" type="t" access="read"/>
    <property name="Modified" type="t" access="read"/>
  </interface>
)xml";

// Has no properties, yet interfacesXml still puts the Properties interface before it; GetAll on a
// session answers with an empty map.
const char SessionXml[] = R"xml(  <interface name="org.freedesktop.Secret.Session">
    <method name="Close"/>
  </interface>
)xml";

// The result of Completed is a variant because its type depends on the prompt:
// PromptFlow::resultOf gives one object path for a creation and a list of paths for an unlock.
const char PromptXml[] = R"xml(  <interface name="org.freedesktop.Secret.Prompt">
    <method name="Prompt"><arg name="window-id" type="s" direction="in"/></method>
    <method name="Dismiss"/>
    <signal name="Completed">
      <arg name="dismissed" type="b"/>
      <arg name="result" type="v"/>
    </signal>
  </interface>
)xml";

// Gives nullptr for the bare nodes and for an unknown path. The kinds with a block must stay the
// same as those in interfaceOf and Router::methodsOf, or an object would advertise an interface
// that the router does not answer.
const char *ownXml(PathKind kind)
{
    switch (kind) {
    case PathKind::Service:
        return ServiceXml;
    case PathKind::Collection:
    case PathKind::Alias:
        return CollectionXml;
    case PathKind::Item:
        return ItemXml;
    case PathKind::Session:
        return SessionXml;
    case PathKind::Prompt:
        return PromptXml;
    default:
        return nullptr;
    }
}

}  // namespace

QString interfacesXml(PathKind kind)
{
    QString xml = QString::fromLatin1(StandardXml);
    // A bare node gets no Properties block: the router answers NoSuchObject to any call on it
    // other than Introspect.
    if (const char *own = ownXml(kind)) {
        xml += QString::fromLatin1(PropertiesXml);
        xml += QString::fromLatin1(own);
    }
    return xml;
}

// The child names are relative to the node, "collection" and not the full path. With an empty list
// the document holds the interfaces alone.
QString introspectionXml(PathKind kind, const QStringList &children)
{
    // Opens the root node, which stays open while the interfaces and children are appended and is
    // closed by the last line added.
    QString xml = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n");
    xml += interfacesXml(kind);
    // Children are path elements: letters, digits and underscores, nothing to escape.
    for (const QString &child : children)
        xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(child);
    xml += QStringLiteral("</node>\n");
    return xml;
}

}  // namespace KhSecretService
