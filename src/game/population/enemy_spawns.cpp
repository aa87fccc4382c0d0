#include "game/population/enemy_spawns.h"

#include <string>

#include "platform/core/handles.h"

namespace game {

void EnemySpawns::awake() { eng::claim_handle(es, this); }

void EnemySpawns::start() {
  // The small scenes' spawner only keeps the counts: it has nothing to make, and drawing
  // for nothing would change their random sequence.
  if (spawns.empty()) return;
  start_routine("SpawnShit", SpawnShit());
}

eng::Routine EnemySpawns::SpawnShit() {
  for (;;) {
    if (Namt < kAmbientCap) spawnN();
    if (enemyamt < kCountedCap) spawn();
    co_await eng::seconds(0.5);
  }
}

void EnemySpawns::spawn() {
  if (enemyamt >= kCountedCap) return;
  which = engine().random_range(0, kSpawnPoints);
  whichE = engine().random_range(0, kCountedKinds);
  make(enemy, whichE, which);
}

void EnemySpawns::spawnN() {
  if (Namt >= kAmbientCap) return;
  Nwhich = engine().random_range(0, kSpawnPoints);
  whichN = engine().random_range(0, kAmbientKinds);
  make(Nenemy, whichN, Nwhich);
}

void EnemySpawns::make(const std::vector<eng::Ref<eng::GameObject>>& templates, int kind,
                       int point) {
  // The load checks the lengths; a field changed at run time (--set) may still be short.
  if (static_cast<size_t>(kind) >= templates.size() || static_cast<size_t>(point) >= spawns.size())
    return;
  eng::GameObject* t = templates[kind].get();
  eng::GameObject* at = spawns[point].get();
  if (!t || !at) return;
  engine().instantiate(t, at->position(), game_object().rotation());
}

namespace {
void need(std::vector<std::string>& problems, const char* field,
          const std::vector<eng::Ref<eng::GameObject>>& list, int n, const char* what) {
  if (list.size() < static_cast<size_t>(n)) {
    problems.push_back(std::string(field) + ": needs " + std::to_string(n) + " " + what +
                       ", found " + std::to_string(list.size()));
    return;
  }
  for (int i = 0; i < n; ++i)
    if (!list[i]) problems.push_back(std::string(field) + "[" + std::to_string(i) + "] is empty");
}
}  // namespace

void EnemySpawns::validate(std::vector<std::string>& problems) const {
  // A spawner with nothing authored is the small scenes' counter holder.
  if (spawns.empty() && enemy.empty() && Nenemy.empty()) return;
  need(problems, "spawns", spawns, kSpawnPoints, "spawn points");
  need(problems, "enemy", enemy, kCountedKinds, "templates of counted creatures");
  need(problems, "Nenemy", Nenemy, kAmbientKinds, "templates of ambient creatures");
}

ENG_REGISTER_COMPONENT(EnemySpawns);

}  // namespace game
