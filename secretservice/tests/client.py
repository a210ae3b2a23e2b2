"""The tests' Python client: secretstorage and keyring against the Secret Service on the
bus of DBUS_SESSION_BUS_ADDRESS. Each command prints what it found, one value a line;
a locked or dismissed outcome exits with 3."""

import sys
from contextlib import closing

import secretstorage
from secretstorage.exceptions import LockedException, PromptDismissedException


def attributes(pairs):
    return dict(pair.split("=", 1) for pair in pairs)


def item_matching(collection, pairs):
    found = list(collection.search_items(attributes(pairs)))
    if not found:
        sys.exit("no item")
    return found[0]


def secretstorage_command(command, args):
    with closing(secretstorage.dbus_init()) as connection:
        collection = secretstorage.get_default_collection(connection)
        if collection.is_locked() and collection.unlock():
            print("dismissed")
            sys.exit(3)
        if command == "ss-store":
            label, secret = args[0], args[1]
            item = collection.create_item(label, attributes(args[2:]), secret.encode(), replace=True)
            print(item.get_label())
            # The session secretstorage opened: dh-ietf1024 unless the service refused it.
            print("encrypted" if item.session.encrypted else "plain")
        elif command == "ss-lookup":
            item = item_matching(collection, args)
            print(item.get_secret().decode())
            print(item.get_secret_content_type())
            print("encrypted" if item.session.encrypted else "plain")
        elif command == "ss-edit":
            # label, new secret, new attribute pairs after "--", matching pairs before
            split = args.index("--")
            item = item_matching(collection, args[2:split])
            item.set_label(args[0])
            item.set_secret(args[1].encode())
            item.set_attributes(attributes(args[split + 1:]))
            print(item.get_label())
            print(item.get_secret().decode())
            print(sorted(item.get_attributes().items()))
        elif command == "ss-delete":
            item_matching(collection, args).delete()
            print(len(list(collection.search_items(attributes(args)))))


def keyring_command(command, args):
    import keyring
    import keyring.backends.SecretService
    from keyring.errors import KeyringLocked

    keyring.set_keyring(keyring.backends.SecretService.Keyring())
    try:
        if command == "kr-set":
            keyring.set_password(args[0], args[1], args[2])
            print("stored")
        elif command == "kr-get":
            print(keyring.get_password(args[0], args[1]))
        elif command == "kr-delete":
            keyring.delete_password(args[0], args[1])
            print(keyring.get_password(args[0], args[1]))
    except KeyringLocked:
        print("locked")
        sys.exit(3)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    try:
        if command.startswith("ss-"):
            secretstorage_command(command, args)
        else:
            keyring_command(command, args)
    except (LockedException, PromptDismissedException) as error:
        print("locked:", error)
        sys.exit(3)


main()
