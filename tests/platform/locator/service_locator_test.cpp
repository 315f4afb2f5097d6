/*
 * Checks a registry that finds objects by type: a lazy singleton is made at the first get() and
 * shared from then on, while a factory runs at each get(). Car needs an Engine, and its factory
 * gets one from the same registry, which shows how the two kinds combine. Tests of misuse go
 * through expectErrorNaming. The last test uses the process-wide registry; the others build their
 * own, so registrations don't carry over.
 */
#include "platform/locator/service_locator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/injection_container.h"

namespace kestrow::platform {
namespace {

// Abstract, so the registry has to hand out a DieselEngine under the type it was registered as.
struct Engine {
  virtual ~Engine() = default;
  virtual int power() const = 0;
};
struct DieselEngine final : Engine {
  int power() const override { return 90; }
};
struct Car {
  explicit Car(std::shared_ptr<Engine> engine) : engine(std::move(engine)) {}
  std::shared_ptr<Engine> engine;
};
struct Unregistered {};

// Looks for the fragment and the type name separately, which leaves the wording between them free.
// An exception of another type is not caught here and fails the calling test.
void expectErrorNaming(const std::function<void()>& action, const std::string& fragment,
                       const std::string& typeName) {
  try {
    action();
    FAIL() << "no error for " << fragment;
  } catch (const ServiceLocatorError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(fragment), std::string::npos) << what;
    EXPECT_NE(what.find(typeName), std::string::npos) << what;
  }
}

TEST(ServiceLocator, LazySingletonsAreMadeOnFirstRequestThenShared) {
  ServiceLocator registry;
  int made = 0;
  registry.registerLazySingleton<Engine>([&] {
    ++made;
    return std::make_shared<DieselEngine>();
  });
  EXPECT_TRUE(registry.isRegistered<Engine>());
  EXPECT_EQ(made, 0) << "made before anyone asked";

  const auto first = registry.get<Engine>();
  const auto second = registry.get<Engine>();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->power(), 90);
}

TEST(ServiceLocator, FactoriesMakeANewInstanceEveryTimeFromSharedDependencies) {
  ServiceLocator registry;
  registry.registerLazySingleton<Engine>([] { return std::make_shared<DieselEngine>(); });
  // The factory holds the registry by reference and calls get() while an outer get() is still
  // running, so nested requests for other types must work.
  registry.registerFactory<Car>([&registry] { return std::make_shared<Car>(registry.get<Engine>()); });

  const auto one = registry.get<Car>();
  const auto two = registry.get<Car>();
  EXPECT_NE(one, two);
  EXPECT_EQ(one->engine, two->engine);
}

TEST(ServiceLocator, MisuseThrowsNamingTheType) {
  ServiceLocator registry;
  registry.registerLazySingleton<Engine>([] { return std::make_shared<DieselEngine>(); });

  EXPECT_FALSE(registry.isRegistered<Unregistered>());
  expectErrorNaming([&] { registry.get<Unregistered>(); }, "is not registered", "Unregistered");
  // A taken type is refused whichever kind the second registration is, so a factory can't replace
  // a singleton either.
  expectErrorNaming([&] { registry.registerLazySingleton<Engine>([] { return std::make_shared<DieselEngine>(); }); },
                    "already registered", "Engine");
  expectErrorNaming([&] { registry.registerFactory<Engine>([] { return std::make_shared<DieselEngine>(); }); },
                    "already registered", "Engine");

  // A factory that needs its own type would recurse for ever; it is stopped with a clear error.
  registry.registerLazySingleton<Car>([&registry] {
    registry.get<Car>();
    return std::make_shared<Car>(nullptr);
  });
  expectErrorNaming([&] { registry.get<Car>(); }, "depends on itself", "Car");
}

TEST(ServiceLocator, AFailedFactoryLeavesNothingBehind) {
  ServiceLocator registry;
  int attempts = 0;
  // Throws on the first attempt only. The second get() must run the factory again, so the failed
  // one may leave neither a stored empty instance nor a mark that the type is still being made,
  // which would read as depending on itself.
  registry.registerLazySingleton<Engine>([&]() -> std::shared_ptr<Engine> {
    if (++attempts == 1) throw std::runtime_error("no fuel");
    return std::make_shared<DieselEngine>();
  });
  EXPECT_THROW(registry.get<Engine>(), std::runtime_error);
  EXPECT_EQ(registry.get<Engine>()->power(), 90);
  EXPECT_EQ(attempts, 2);

  // A null pointer from a factory becomes an error in get() and does not reach the caller.
  registry.registerFactory<Car>([] { return std::shared_ptr<Car>(); });
  expectErrorNaming([&] { registry.get<Car>(); }, "made nothing", "Car");
}

// Start-up registers through `sl`; whatever reaches the registry later, by either name, must find
// those registrations and share their singletons.
TEST(ServiceLocator, TheProcessWideRegistryIsOneInstance) {
  // A type local to this test can't clash with anything else registered in the process-wide
  // registry.
  struct ProcessWideProbe {
    int value = 0;
  };
  // The process-wide registry outlives a repeated run of this test in the same process.
  if (!sl.isRegistered<ProcessWideProbe>()) {
    sl.registerLazySingleton<ProcessWideProbe>(
        [] { return std::make_shared<ProcessWideProbe>(ProcessWideProbe{7}); });
  }
  ASSERT_TRUE(ServiceLocator::instance().isRegistered<ProcessWideProbe>());
  const auto probe = ServiceLocator::instance().get<ProcessWideProbe>();
  EXPECT_EQ(probe->value, 7);
  // Compares pointers, not values: two registries with the same registration would both give 7 but
  // different objects.
  EXPECT_EQ(probe, sl.get<ProcessWideProbe>());
  EXPECT_EQ(probe, ServiceLocator::instance().get<ProcessWideProbe>());
}

}  // namespace
}  // namespace kestrow::platform
