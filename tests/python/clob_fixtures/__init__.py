"""Sample answers of the order-book service and helpers shared by the order-book binding tests."""
