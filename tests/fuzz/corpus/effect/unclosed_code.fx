fragment PS { void main() {
