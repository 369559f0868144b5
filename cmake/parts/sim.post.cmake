# build/kelvoshard-sim: the rules without a window (sim/main.cpp).
add_executable(kelvoshard-sim sim/main.cpp)
target_link_libraries(kelvoshard-sim PRIVATE kelvo)
target_compile_options(kelvoshard-sim PRIVATE -Wall -Wextra)
