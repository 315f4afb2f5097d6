/*
 * Runs the settings use cases against a real SettingsRepositoryImpl whose local store is scripted,
 * so each check covers the path from use case through repository to store and back. The fixture
 * shares one store between the test and the repository, which lets a test inject a failure or
 * inspect the last save between calls. Results are compared both as pointers, for identity, and as
 * dereferenced records, for value.
 */
#include "features/settings/data/repositories/settings_repository_impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/error/exceptions.h"
#include "core/error/failures.h"
#include "features/settings/domain/usecases/get_settings_usecase.h"
#include "features/settings/domain/usecases/update_settings_usecase.h"
#include "support/await_task.h"

namespace kestrow {
namespace {

using testing::awaitTask;

// A store that answers with whatever the test sets, or throws what the test sets.
class ScriptedDataSource final : public SettingsLocalDataSource {
 public:
  std::function<void()> failWith;
  std::shared_ptr<const AppSettingsModel> stored = AppSettingsModel::defaults();
  std::shared_ptr<const AppSettingsModel> lastSaved;

  QCoro::Task<std::shared_ptr<const AppSettingsModel>> getSettings() override {
    // Thrown inside the coroutine body, so the exception is kept in the task and surfaces where
    // the task is awaited.
    if (failWith) failWith();
    co_return stored;
  }
  QCoro::Task<std::shared_ptr<const AppSettingsModel>> updateSettings(
      std::shared_ptr<const AppSettingsModel> settings) override {
    if (failWith) failWith();
    lastSaved = settings;
    co_return settings;
  }
};

struct Fixture {
  std::shared_ptr<ScriptedDataSource> store = std::make_shared<ScriptedDataSource>();
  std::shared_ptr<SettingsRepositoryImpl> repository = std::make_shared<SettingsRepositoryImpl>(store);
  GetSettingsUseCase getSettings{repository};
  UpdateSettingsUseCase updateSettings{repository};
};

TEST(SettingsRepository, ReadsAndSavesThroughTheUseCases) {
  Fixture f;
  const auto read = awaitTask(f.getSettings.call());
  // Compares pointers, so it holds only if defaults() hands out one shared object and the
  // repository passes the store's record on without copying it.
  EXPECT_EQ(read, AppSettingsModel::defaults());

  // A plain record is saved as a new stored-form record with the same values.
  const AppSettings plain({.focusDurationMinutes = 30, .soundEnabled = false});
  const auto saved = awaitTask(f.updateSettings.call(plain));
  // Pointer identity again: the caller gets the very record the store returned.
  EXPECT_EQ(saved, f.store->lastSaved);
  EXPECT_NE(*saved, plain) << "the stored form never equals a plain record";
  EXPECT_EQ(*saved, AppSettingsModel(plain.fields()));

  // A stored-form record is copied too, never handed down as it is.
  const auto model = std::make_shared<const AppSettingsModel>(plain.fields());
  const auto savedModel = awaitTask(f.updateSettings.call(*model));
  EXPECT_NE(savedModel, model);
  EXPECT_EQ(*savedModel, *model);
}

TEST(SettingsRepository, CacheExceptionsBecomeCacheFailuresAndOtherErrorsPass) {
  Fixture f;
  const std::string message = "Unable to read settings: SettingsFormatError: soundEnabled must be true or false";
  f.store->failWith = [&] { throw CacheException(message); };
  // Reads and saves must translate the exception alike, so both run through the same checks.
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { awaitTask(f.getSettings.call()); }, [&] { awaitTask(f.updateSettings.call(AppSettings())); }}) {
    try {
      operation();
      // Reached only when nothing was thrown; an exception of another type would leave the loop
      // and fail the test.
      FAIL() << "no failure";
    } catch (const CacheFailure& failure) {
      EXPECT_EQ(failure.message(), message);
      EXPECT_EQ(std::string(failure.what()), "CacheFailure: " + message);
    }
  }

  f.store->failWith = [] { throw std::out_of_range("no such thing"); };
  EXPECT_THROW(awaitTask(f.getSettings.call()), std::out_of_range);
  EXPECT_THROW(awaitTask(f.updateSettings.call(AppSettings())), std::out_of_range);
}

}  // namespace
}  // namespace kestrow
