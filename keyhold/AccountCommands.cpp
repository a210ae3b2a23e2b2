// The account commands of the Manager menu, the context menu, the kind bar, the Utility
// entry and the Help menu. Each command below does nothing until its behaviour is written.
#include "Main.h"

namespace Keyhold {

void Main::new_Account() {}
void Main::new_AccountOfKind(int) {}
void Main::edit_Account() {}
void Main::duplicate_Account() {}
void Main::delete_Accounts() {}
void Main::show_Find() {}
void Main::copy_AccountName() {}
void Main::copy_Password() {}
void Main::export_Accounts() {}
void Main::jump_ToWebSite() {}
void Main::generate_Password() {}
void Main::generate_Train() {}
void Main::show_All() {}
void Main::stay_OnTop() {}
void Main::open_HomePage() {}
void Main::open_Support() {}
void Main::show_About() {}
void Main::show_Account(int, int, bool) {}
void Main::Find_Account(const QString &) {}
void Main::close_AccountWindows() {}

} // namespace Keyhold
