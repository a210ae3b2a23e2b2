/*
 * Forwards the public Service to the ServiceCore it owns; the destructor is defined here, where
 * ServiceCore is complete, as unique_ptr needs to delete it.
 */
#include <kh_secretservice/SecretService.h>

#include "ServiceCore.h"

namespace KhSecretService {

Service::Service(Backend &backend, Options options) : core_(std::make_unique<ServiceCore>(backend, std::move(options))) {}

Service::~Service() = default;

StartOutcome Service::start(const QDBusConnection &connection)
{
    return core_->start(connection);
}

void Service::stop()
{
    core_->stop();
}

bool Service::running() const
{
    return core_->running();
}

}  // namespace KhSecretService
