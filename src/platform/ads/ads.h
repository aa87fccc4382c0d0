// The advertising service the game starts and asks for ads, and the one this build uses:
// a service that shows nothing and counts what it was asked. A platform with a real
// service swaps it in with Ads::of(engine).use(...).
#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace eng {

class AdService {
 public:
  virtual ~AdService() = default;
  // Starts the service for a game; it may finish starting later, or never.
  virtual void start(const std::string& game_id, bool test_mode) = 0;
  // Asks for an ad in the default placement. Nothing comes back: the game neither waits
  // for the ad nor hears of a failure.
  virtual void show() = 0;
};

class NullAdService final : public AdService {
 public:
  void start(const std::string& game_id, bool test_mode) override {
    ++starts_;
    game_id_ = game_id;
    test_mode_ = test_mode;
  }
  void show() override { ++requests_; }

  int starts() const { return starts_; }
  int requests() const { return requests_; }
  const std::string& game_id() const { return game_id_; }
  bool test_mode() const { return test_mode_; }

 private:
  int starts_ = 0, requests_ = 0;
  std::string game_id_;
  bool test_mode_ = false;
};

// The engine's advertising service; one per engine, so it outlives scene loads.
class Ads : public EngineSystem {
 public:
  explicit Ads(Engine&) : service_(std::make_unique<NullAdService>()) {}
  static Ads& of(Engine& e) { return e.system<Ads>(); }

  AdService& service() { return *service_; }
  // The null service's counts when it is the one in use, else null.
  const NullAdService* null_service() const {
    return dynamic_cast<const NullAdService*>(service_.get());
  }
  void use(std::unique_ptr<AdService> s) {
    if (s) service_ = std::move(s);
  }

 private:
  std::unique_ptr<AdService> service_;
};

}  // namespace eng
